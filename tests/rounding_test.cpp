/*
 * Checks RoundHalfEven, in its double and float forms, and RoundToInt32OrMin, which also narrows
 * the result to an int32_t. Two tables pin the edges: halves of both signs, the last magnitudes
 * that can still hold a half, and values an int32_t cannot hold. A third test feeds random bit
 * patterns to RoundHalfEven and takes the standard library's nearbyint as the answer, which relies
 * on the default rounding mode, nearest with halves to even.
 */
#include "services/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace spiral {
namespace {

TEST(Rounding, HalvesGoToEven) {
  struct Case {
    double v, want;
  } cases[] = {{2.5, 2},
               {3.5, 4},
               {10.5, 10},
               {-2.5, -2},
               {-3.5, -4},
               {0.5, 0},
               {-0.5, -0},
               {1.5, 2},
               {330.5, 330},
               {2.4999, 2},
               {2.5001, 3},
               {-1e-300, 0},
               {0x1p51 + 0.5, 0x1p51},
               {0x1p51 + 1.5, 0x1p51 + 2},
               {-0x1p51 - 1.5, -0x1p51 - 2},
               {1e300, 1e300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    // 0.0 and -0.0 compare equal here, so the sign of a zero result is not checked.
    EXPECT_EQ(RoundHalfEven(c.v), c.want);
    // The wide cases lose their fraction as floats, and 1e300 does not fit one at all, so they run
    // as doubles only.
    if (std::fabs(c.v) < 4e6) {
      EXPECT_EQ(RoundHalfEven(static_cast<float>(c.v)), c.want);
    }
  }
  // From 2^22 = 4194304 to 2^23 floats lie half a unit apart, so these are among the last halves a
  // float can hold.
  EXPECT_EQ(RoundHalfEven(4194304.5f), 4194304.0f);
  EXPECT_EQ(RoundHalfEven(4194305.5f), 4194306.0f);
  // The largest float below 0.5: adding 0.5 and truncating would give 1.
  EXPECT_EQ(RoundHalfEven(0.49999997f), 0.0f);
}

TEST(Rounding, ToAnIntOrTheSmallestInt) {
  // The smallest int doubles as the answer for NaN and for what does not fit, yet it is also a
  // true result, as for -2147483648.5.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double v;
    int32_t want;
  } cases[] = {{2.5, 2},
               {3.5, 4},
               {-2.5, -2},
               {-3.5, -4},
               {0.49999999999999994, 0},
               {639.5, 640},
               {-0.5, 0},
               {2147483646.5, 2147483646},
               {2147483647.0, 2147483647},
               {2147483647.5, kMin},              // rounds to 2^31, beyond an int
               {-2147483648.5, -2147483647 - 1},  // to even: -2^31 itself
               {-2147483649.0, kMin},
               {1e300, kMin},
               {-1e300, kMin},
               {kInf, kMin},
               {-kInf, kMin},
               {std::numeric_limits<double>::quiet_NaN(), kMin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(RoundToInt32OrMin(c.v), c.want);
  }
}

TEST(Rounding, AgreesWithTheLibraryEverywhere) {
  std::mt19937_64 gen(7);
  std::uniform_int_distribution<uint64_t> bits;
  for (int i = 0; i < 200000; ++i) {
    const uint64_t b = bits(gen);
    double d;
    // Raw bits reach all exponents, so tiny values, huge ones and infinities can turn up too.
    std::memcpy(&d, &b, sizeof d);
    // A NaN is unequal even to itself, so the comparison would fail on a correct result.
    if (std::isnan(d)) continue;
    ASSERT_EQ(RoundHalfEven(d), std::nearbyint(d)) << d;
    const uint32_t fb = static_cast<uint32_t>(b);
    float f;
    std::memcpy(&f, &fb, sizeof f);
    if (std::isnan(f)) continue;
    ASSERT_EQ(RoundHalfEven(f), std::nearbyint(f)) << f;
    // And where the program's values lie, halves included.
    const double small = static_cast<double>(static_cast<int64_t>(b % 4000001) - 2000000) / 4;
    // Quarter steps from -500000 to 500000, which a float also holds exactly.
    ASSERT_EQ(RoundHalfEven(small), std::nearbyint(small)) << small;
    ASSERT_EQ(RoundHalfEven(static_cast<float>(small)), std::nearbyint(static_cast<float>(small)));
  }
}

}  // namespace
}  // namespace spiral
