#include "services/number_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>

namespace spiral {
namespace {

using Status = NumberReading::Status;

struct Case {
  const char* line;
  Status status;
  float value;  // checked bit for bit when status is kOk
};

void CheckTable(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string("line \"") + c.line + "\"");
    const NumberReading r = ReadNumber(c.line);
    EXPECT_EQ(r.status, c.status);
    if (c.status == Status::kOk && r.status == Status::kOk) {
      EXPECT_EQ(std::bit_cast<uint32_t>(r.value), std::bit_cast<uint32_t>(c.value))
          << "got " << r.value << ", want " << c.value;
    }
  }
}

TEST(NumberReader, DecimalForms) {
  static const Case kCases[] = {
      {"400", Status::kOk, 400},
      {"  \t 17", Status::kOk, 17},
      {"17   ", Status::kOk, 17},
      {"+5", Status::kOk, 5},
      {"-5", Status::kOk, -5},
      {"1.5e-3", Status::kOk, 1.5e-3f},
      {".25", Status::kOk, 0.25f},
      {"3.", Status::kOk, 3},
      {"1D2", Status::kOk, 100},
      {"1d+2", Status::kOk, 100},
      {"25E-1", Status::kOk, 2.5f},
      {"0.000000000000000000000001234", Status::kOk, 1.234e-24f},
      {"000000000000000000000000000042", Status::kOk, 42},
      // Blanks inside the number are ignored.
      {"1 2", Status::kOk, 12},
      {"- 3", Status::kOk, -3},
      {"1 . 5 e 1", Status::kOk, 15},
      // An exponent letter without digits, or digits-less numbers.
      {"1E", Status::kOk, 1},
      {"1e+", Status::kOk, 1},
      {"E5", Status::kOk, 0},
      {".", Status::kOk, 0},
      {"-", Status::kOk, 0},
      {"+", Status::kOk, 0},
      {"", Status::kOk, 0},
      {"   ", Status::kOk, 0},
      {"-0", Status::kOk, 0.0f},  // no negative zero
      {"1e-50", Status::kOk, 0},
  };
  CheckTable(kCases, std::size(kCases));
}

TEST(NumberReader, TypeCharacters) {
  static const Case kCases[] = {
      {"12!", Status::kOk, 12},
      {"12#", Status::kOk, 12},
      {"12 %", Status::kOk, 12},
      {"32767%", Status::kOk, 32767},
      {"-32768%", Status::kOk, -32768},
      {"32768%", Status::kTypeMismatch, 0},
      {"-32769%", Status::kTypeMismatch, 0},
      // The value must round to a 16-bit integer, and then is that integer.
      {"32767.4%", Status::kOk, 32767},
      {"32767.5%", Status::kTypeMismatch, 0},
      {"-32768.5%", Status::kOk, -32768},
      {"2.5%", Status::kOk, 2},
      {"3.5%", Status::kOk, 4},
      {"2147483647&", Status::kOk, 2147483647.0f},
      {"-2147483648&", Status::kOk, -2147483648.0f},
      {"2147483648&", Status::kTypeMismatch, 0},
      {"1e40%", Status::kOverflow, 0},
      {"12%%", Status::kRedo, 0},
  };
  CheckTable(kCases, std::size(kCases));
}

TEST(NumberReader, RadixConstants) {
  static const Case kCases[] = {
      {"&H1F", Status::kOk, 31},
      {"&h1f", Status::kOk, 31},
      {"&17", Status::kOk, 15},
      {"&O17", Status::kOk, 15},
      {"&o17", Status::kOk, 15},
      {" & H 1F", Status::kOk, 31},
      {"&H", Status::kOk, 0},
      // 16-bit constants are signed, larger ones 32-bit signed.
      {"&H7FFF", Status::kOk, 32767},
      {"&H8000", Status::kOk, -32768},
      {"&HFFFF", Status::kOk, -1},
      {"&O177777", Status::kOk, -1},
      {"&H10000", Status::kOk, 65536},
      {"&HFFFFFFFF", Status::kOk, -1},
      {"&H80000000", Status::kOk, -2147483648.0f},
      {"&H100000000", Status::kOverflow, 0},
      // With "&" the constant is a 32-bit one, with "%" it must be 16-bit.
      {"&HFFFF&", Status::kOk, 65535},
      {"&HFFFF%", Status::kOk, -1},
      {"&H10000%", Status::kTypeMismatch, 0},
      {"&H1G", Status::kRedo, 0},
      {"&8", Status::kRedo, 0},
      {"-&H1F", Status::kRedo, 0},
  };
  CheckTable(kCases, std::size(kCases));
}

TEST(NumberReader, LeftoversAskAgain) {
  static const Case kCases[] = {
      {"1,2", Status::kRedo, 0},
      {"1..2", Status::kRedo, 0},
      {"abc", Status::kRedo, 0},
      {"12abc", Status::kRedo, 0},
      {"--1", Status::kRedo, 0},
      {"1-", Status::kRedo, 0},
      {"1E5E5", Status::kRedo, 0},
      {"1!2", Status::kRedo, 0},
      // Left-over text counts before the size of the value.
      {"1e40abc", Status::kRedo, 0},
  };
  CheckTable(kCases, std::size(kCases));
}

// A NUL byte inside the line is a character like any other, not its end
// (found by the reader's fuzz target: "1\0x" read as 1).
TEST(NumberReader, NulCharacterIsALeftover) {
  using namespace std::string_literals;
  for (const std::string& line : {"1\0"s, "1\0x"s, "E\0 5"s, "&H1F\0"s, "\0"s, "12 \0!"s}) {
    SCOPED_TRACE(::testing::PrintToString(line));
    EXPECT_EQ(ReadNumber(line).status, Status::kRedo);
  }
}

TEST(NumberReader, RoundsOnceToNearestSingle) {
  static const Case kCases[] = {
      // Just above the halfway point between 1 and the next single: read
      // through a double first, it would land on the halfway point and go
      // to even (1).
      {"1.00000005960464478", Status::kOk, 1.00000011920928955078125f},
      {"1.00000005960464477", Status::kOk, 1.0f},
      // The same at 2^24, where a double holds 16777217 exactly.
      {"16777217.0000000001", Status::kOk, 16777218.0f},
      {"16777217", Status::kOk, 16777216.0f},  // an exact tie goes to even
      {"16777219", Status::kOk, 16777220.0f},
      // Subnormal results.
      {"1e-45", Status::kOk, 1.40129846e-45f},
      {"7.1e-46", Status::kOk, 1.40129846e-45f},
  };
  CheckTable(kCases, std::size(kCases));
}

TEST(NumberReader, DigitsBeyondEighteenOnlyScale) {
  static const Case kCases[] = {
      // The 19th digit (the final 1) is dropped: an exact tie, to even.
      {"16777217.00000000001", Status::kOk, 16777216.0f},
      // 1152921710765277184 is halfway between two singles whose upper one
      // is even, but its last digit does not count: 1152921710765277180 is
      // below halfway.
      {"1152921710765277184", Status::kOk, 1152921642045800448.0f},
      {"1152921710765277180", Status::kOk, 1152921642045800448.0f},
      {"115292171076527718.5e1", Status::kOk, 1152921642045800448.0f},
      {"1152921710765277185", Status::kOk, 1152921642045800448.0f},
      {"0.1234567890123456789", Status::kOk, 0.123456789012345678f},
      {"12345678901234567890123456789", Status::kOk, 1.2345678901234567e28f},
  };
  CheckTable(kCases, std::size(kCases));
}

TEST(NumberReader, OverflowThreshold) {
  // A value overflows when it rounds to infinity as a single: from
  // 2^128 - 2^103 = 3.40282356779733661637...e38 up.
  static const Case kCases[] = {
      {"3.4028234663852886e38", Status::kOk, 3.4028234663852886e38f},
      {"3.40282356779733661e38", Status::kOk, 3.4028234663852886e38f},
      {"-3.40282356779733661e38", Status::kOk, -3.4028234663852886e38f},
      {"3.40282356779733662e38", Status::kOverflow, 0},
      {"3.5e38", Status::kOverflow, 0},
      {"1e40", Status::kOverflow, 0},
      {"-1e40", Status::kOverflow, 0},
      {"1E99999999999999999999", Status::kOverflow, 0},
      {"0E99999", Status::kOk, 0},
  };
  CheckTable(kCases, std::size(kCases));
}

}  // namespace
}  // namespace spiral
