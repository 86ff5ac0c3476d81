#include "platform/web/page_address.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "services/number_reader.h"

namespace spiral {
namespace {

// What a link's count must do: the prompt reads it back as the very single
// the animation ran with, and it holds nothing but the characters the page
// takes in a count (web/page.js).
void ExpectReadBack(float count) {
  const std::string text = CountText(count);
  SCOPED_TRACE("count " + std::to_string(count) + " written \"" + text + "\"");
  EXPECT_EQ(text.find_first_not_of("0123456789-.e+"), std::string::npos);
  const NumberReading r = ReadNumber(text);
  ASSERT_EQ(r.status, NumberReading::Status::kOk);
  EXPECT_EQ(std::bit_cast<uint32_t>(r.value), std::bit_cast<uint32_t>(count));
}

TEST(PageAddress, CountsAreWrittenShortestAsTheyAreTyped) {
  const struct {
    float count;
    const char* text;
  } cases[] = {
      {400, "400"},
      {7, "7"},
      {0, "0"},
      {-3, "-3"},
      {7.5f, "7.5"},
      {400.25f, "400.25"},
      {0.1f, "0.1"},
      {1.0f / 3, "0.33333334"},
      {1e-30f, "1e-30"},
      {-1e30f, "-1e+30"},
      {123456792.0f, "123456792"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountText(c.count), c.text);
    ExpectReadBack(c.count);
  }
}

TEST(PageAddress, EveryKindOfSingleReadsBackExactly) {
  // A spread of bit patterns over every exponent, both signs, normal and
  // subnormal.
  for (uint64_t bits = 1; bits < 0x7F800000u; bits += 0x1FFFF) {
    for (const uint32_t sign : {0u, 0x80000000u}) {
      const float count = std::bit_cast<float>(static_cast<uint32_t>(bits) | sign);
      ExpectReadBack(count);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace spiral
