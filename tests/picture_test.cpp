// Numbers through the picture "#####.##".
#include "services/picture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace spiral {
namespace {

// Pairs singles with the exact text that FormatPicture must give for them. The named suites feed
// these pairs one at a time to a single parameterised test, each suite covering one shape of the
// output: the plain eight-character field, the "%" form for numbers too wide for it, the exponent
// form, negatives, and infinities with NaN. A separate sweep uses no table; it works out the
// expected text by its own arithmetic from generated bit patterns.
struct PictureCase {
  // Holds the nearest single, not the decimal in the source, so the expected text follows the
  // stored value: 2.675f lies just below 2.675 and gives 2.67.
  float value;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a case's parameter. Nine
// significant digits are enough to tell any two singles apart.
void PrintTo(const PictureCase& c, std::ostream* os) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(c.value));
  *os << buf;
}

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, Writes) {
  EXPECT_EQ(FormatPicture(GetParam().value), GetParam().text);
}

// Five positions before the point, padded with blanks, then two decimals. Rounding looks at the
// exact stored value: 0.125 is a true tie and goes up to 0.13, while 9.995f is stored slightly low
// and stays 9.99.
INSTANTIATE_TEST_SUITE_P(
    FivePositions, PictureTest,
    ::testing::Values(PictureCase{0, "    0.00"}, PictureCase{7.5f, "    7.50"},
                      PictureCase{12.345f, "   12.35"},    // 12.3450002...
                      PictureCase{12.355f, "   12.35"},    // 12.3549995...
                      PictureCase{99999.99f, "99999.99"},  // 99999.9921875
                      PictureCase{9.996f, "   10.00"},     // the carry reaches the integer
                      PictureCase{9.995f, "    9.99"},     // 9.9949999...
                      PictureCase{60, "   60.00"}, PictureCase{0.125f, "    0.13"},  // halves up
                      PictureCase{0.375f, "    0.38"}, PictureCase{2.675f, "    2.67"},
                      PictureCase{0.995f, "    1.00"},  // 0.99500000476...
                      PictureCase{0.005f, "    0.00"},  // 0.00499999988...
                      PictureCase{0.015f, "    0.01"}, PictureCase{1e-45f, "    0.00"},
                      PictureCase{9999.999f, "10000.00"}, PictureCase{12345, "12345.00"}));

// A number needing more than five positions is written in full behind "%", without padding. The
// decimals still round the stored value: 999999.9f is 999999.875, a tie that goes up to .88.
INSTANTIATE_TEST_SUITE_P(WholeNumber, PictureTest,
                         ::testing::Values(PictureCase{123456.7f, "%123456.70"},  // 123456.703125
                                           PictureCase{100000, "%100000.00"},
                                           PictureCase{99999.9961f,
                                                       "%100000.00"},  // rounds up to six digits
                                           PictureCase{999999.9f, "%999999.88"},  // 999999.875
                                           PictureCase{16777216, "%16777216.00"},
                                           PictureCase{999999936.f, "%999999936.00"}));

// From 1e9 up there are four digits before the point, so the exponent is three less than in the
// usual scientific form: 1e10 is 1000.00E+07. Rounding can add a digit: 9999998976 is
// 9999.998976E+06, which would round to 10000.00, so it becomes 1000.00E+07. The blank after "%"
// is the place of the sign.
INSTANTIATE_TEST_SUITE_P(
    ExponentForm, PictureTest,
    ::testing::Values(PictureCase{1e9f, "% 1000.00E+06"}, PictureCase{1e10f, "% 1000.00E+07"},
                      PictureCase{1234567890.f, "% 1234.57E+06"},    // 1234567936
                      PictureCase{123456789012.f, "% 1234.57E+08"},  // 123456790528
                      PictureCase{9999999000.f, "% 1000.00E+07"},    // 9999998976 carries
                      PictureCase{1.5e20f, "% 1500.00E+17"},
                      PictureCase{3.4e38f, "% 3400.00E+35"},  // 3399999952...
                      PictureCase{FLT_MAX, "% 3402.82E+35"}));

// Negative values count the minus sign as one of the five positions; a
// value that rounds to zero has no sign.
INSTANTIATE_TEST_SUITE_P(
    Negative, PictureTest,
    ::testing::Values(PictureCase{-7.5f, "   -7.50"}, PictureCase{-9.996f, "  -10.00"},
                      PictureCase{-1234.5f, "-1234.50"}, PictureCase{-12345.67f, "%-12345.67"},
                      PictureCase{-123456.7f, "%-123456.70"}, PictureCase{-1e10f, "%-1000.00E+07"},
                      PictureCase{-0.0f, "    0.00"}, PictureCase{-0.004f, "    0.00"},
                      PictureCase{-0.005f, "    0.00"}, PictureCase{-0.125f, "   -0.13"}));

// These have no digits to lay out: the "%" is followed directly by the name, with a minus sign for
// negative infinity and no padding.
INSTANTIATE_TEST_SUITE_P(
    NotANumber, PictureTest,
    ::testing::Values(PictureCase{std::numeric_limits<float>::infinity(), "%INF"},
                      PictureCase{-std::numeric_limits<float>::infinity(), "%-INF"},
                      PictureCase{std::nanf(""), "%NAN"}));

// Below 100000 a single times 100 is exact in a double, so
// floor(value * 100 + 0.5) is the value rounded to hundredths by the first
// dropped digit: an independent check over many singles.
TEST(PictureSweepTest, MatchesExactHundredths) {
  // A fixed seed makes every run check the same values, so a failure can be repeated.
  uint32_t seed = 2024;
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
    seed = seed * 1664525u + 1013904223u;
    // Exponents from tiny to just below 2^17, any significand.
    const uint32_t exponent = 100 + (seed >> 27) % 44;
    // The low 23 bits of the seed become the fraction. The sign bit stays clear, so the sweep
    // covers positive values only.
    const uint32_t bits = (exponent << 23) | (seed & 0x7FFFFF);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // 7.5 becomes 750, then 750.5, and the floor gives 750 hundredths.
    const double cents = std::floor(static_cast<double>(value) * 100 + 0.5);
    if (cents >= 10000000) continue;  // the "%" forms
    char want[32];
    // Splits the hundredths into whole part and decimals: 750 gives 7 and 50, written "    7.50".
    // The %02 keeps a leading zero, so 5 hundredths end in .05.
    std::snprintf(want, sizeof want, "%5lld.%02lld", static_cast<long long>(cents) / 100,
                  static_cast<long long>(cents) % 100);
    // Stops at the first mismatch instead of reporting thousands; the bit pattern identifies the
    // single exactly.
    ASSERT_EQ(FormatPicture(value), want) << "bits 0x" << std::hex << bits;
    ++checked;
  }
  EXPECT_GT(checked, 100000);
}

}  // namespace
}  // namespace spiral
