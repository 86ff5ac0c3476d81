// The frame loop takes the cos and sin of one angle, and the compiler may
// fetch both with a single sincos call. That is only sound if sincos gives
// exactly the results of cos and sin; this holds the C library to it over
// the angles the animation reaches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace spiral {
namespace {

// Called through volatile pointers so that the compiler cannot merge them.
double (*volatile cos_fn)(double) = std::cos;
double (*volatile sin_fn)(double) = std::sin;
void (*volatile sincos_fn)(double, double*, double*) = ::sincos;

TEST(MathLibrary, SincosGivesExactlyCosAndSin) {
  std::mt19937 gen(1);
  // Singles from the starting angles (about -200 radians) out to the angles
  // of a run of billions of steps, and densely near zero.
  std::uniform_real_distribution<float> near(-256.0f, 256.0f);
  std::uniform_real_distribution<float> far(-6.7e7f, 6.7e7f);
  for (int i = 0; i < 1000000; ++i) {
    const float a = (i % 4 == 0) ? far(gen) : near(gen);
    double s = 0, c = 0;
    sincos_fn(a, &s, &c);
    const double want_c = cos_fn(a), want_s = sin_fn(a);
    ASSERT_EQ(std::memcmp(&c, &want_c, sizeof c), 0) << "cos " << a;
    ASSERT_EQ(std::memcmp(&s, &want_s, sizeof s), 0) << "sin " << a;
  }
  // The angles of one point over its first million steps, exactly as the
  // program advances them.
  float angle = static_cast<float>((1.0 - 800) * 14 * 3.1414999961853027 / 180);
  for (int i = 0; i < 1000000; ++i) {
    double s = 0, c = 0;
    sincos_fn(angle, &s, &c);
    ASSERT_EQ(c, cos_fn(angle)) << angle;
    ASSERT_EQ(s, sin_fn(angle)) << angle;
    angle = static_cast<float>(static_cast<double>(angle) + 3.1414999961853027 / 90);
  }
}

}  // namespace
}  // namespace spiral
