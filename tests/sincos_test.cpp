// SinCos on arguments whose answers are known, and its batch form against
// it. Every single is compared with MPFR by tests/sincos_check.cpp.
#include "services/sincos.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace spiral {
namespace {

bool Same(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SinCos, KnownArguments) {
  // The correctly rounded values, from MPFR.
  struct Case {
    float x;
    double sin, cos;
  } cases[] = {
      {0.0f, 0.0, 1.0},
      {0x1p-149f, 0x1p-149, 1.0},  // the least single
      {0x1p-26f, 0x1p-26, 0x1.fffffffffffffp-1},
      // Within a millionth of a unit of a rounding boundary, which a C
      // library's cos rounds the wrong way.
      {0x1.00bf68p+0f, 0x1.afa3a6112378bp-1, 0x1.1360139e917ddp-1},
      {0x1.921fb6p+0f, 0x1.ffffffffffff7p-1, -0x1.777a5cf72ceccp-25},  // nearest pi/2
      // The single nearest a multiple of pi below 2^20.
      {0x1.f9cbe2p+8f, -0x1.1fa3bb9a07e78p-27, -0x1p+0},
      {-0x1.868edap+7f, -0x1.eb2ae5eb7d047p-2, 0x1.c142019f94101p-1},  // a starting angle
      // The last argument reduced inline, the first beyond it, the largest.
      {0x1p+20f, 0x1.526ccb2fc8656p-2, 0x1.e33ada92fe2aep-1},
      {0x1.000002p+20f, 0x1.c8471008e0f2ep-2, 0x1.ca5cf1333f2f5p-1},
      {FLT_MAX, -0x1.0b33665089575p-1, 0x1.b4bf2c79bdfcep-1},
  };
  for (const Case& c : cases) {
    for (const bool negated : {false, true}) {
      const float x = negated ? -c.x : c.x;
      SCOPED_TRACE(x);
      double s = 0, co = 0;
      SinCos(x, &s, &co);
      EXPECT_TRUE(Same(s, negated ? -c.sin : c.sin)) << s;  // sin is odd, also at 0
      EXPECT_TRUE(Same(co, c.cos)) << co;
    }
  }
}

TEST(SinCos, NaNAndTheInfinitiesGiveNaN) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float x[] = {inf, -inf, nan, 1.0f, -nan};
  double s[5], c[5];
  SinCosBatch(x, s, c, 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(x[i]);
    double ss = 0, cc = 0;
    SinCos(x[i], &ss, &cc);
    EXPECT_EQ(std::isnan(ss), i != 3);
    EXPECT_EQ(std::isnan(cc), i != 3);
    EXPECT_EQ(std::isnan(s[i]), i != 3);
    EXPECT_EQ(std::isnan(c[i]), i != 3);
  }
}

// The batch form in blocks, short and long, with arguments on every path:
// the inline one, the wide reduction, the accurate evaluation, NaN.
TEST(SinCos, BatchEqualsOneByOne) {
  std::mt19937 gen(5);
  std::vector<float> x;
  std::uniform_real_distribution<float> angle(-256.0f, 4096.0f);
  for (int i = 0; i < 20000; ++i) {
    uint32_t u = static_cast<uint32_t>(gen());
    float f;
    std::memcpy(&f, &u, sizeof f);
    x.push_back(i % 2 ? f : angle(gen));
  }
  const float hard = 0x1.00bf68p+0f;
  x.insert(x.begin() + 17, hard);
  int paths[4] = {};
  for (float f : x) ++paths[SinCosPath(f)];
  for (int path = 0; path < 4; ++path) EXPECT_GT(paths[path], 0) << path;
  for (int n : {1, 31, 32, 33, 400, static_cast<int>(x.size())}) {
    SCOPED_TRACE(n);
    std::vector<double> s(n), c(n);
    SinCosBatch(x.data(), s.data(), c.data(), n);
    for (int i = 0; i < n; ++i) {
      double ss = 0, cc = 0;
      SinCos(x[i], &ss, &cc);
      if (std::isnan(ss)) {
        ASSERT_TRUE(std::isnan(s[i]) && std::isnan(c[i])) << x[i];
        continue;
      }
      ASSERT_TRUE(Same(s[i], ss) && Same(c[i], cc)) << x[i];
    }
  }
}

}  // namespace
}  // namespace spiral
