#include "services/number_reader.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace spiral {
namespace {

constexpr int kMaxSignificantDigits = 18;
constexpr uint64_t kMax32Bits = 0xFFFFFFFFu;
constexpr uint64_t kMax16Bits = 0xFFFFu;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

bool IsLetter(char c, char upper) {
  return c == upper || c == upper - 'A' + 'a';
}

// Walks the line with blanks skipped everywhere: blanks before, inside and
// after the number are all ignored, so "1 2" reads as 12 and "- 3" as -3.
class Scanner {
 public:
  explicit Scanner(std::string_view line) : line_(line) {}
  // The next character that is not a blank, 0 at the end of the line (a
  // NUL in the line reads as 0 too, but is not its end).
  char Peek() {
    while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
    return pos_ < line_.size() ? line_[pos_] : '\0';
  }
  void Take() { ++pos_; }
  bool AtEnd() {
    Peek();
    return pos_ >= line_.size();
  }

 private:
  std::string_view line_;
  size_t pos_ = 0;
};

enum class TypeChar { kNone, kSingle, kDouble, kInteger, kLong };

TypeChar ReadTypeChar(Scanner& in) {
  TypeChar t = TypeChar::kNone;
  switch (in.Peek()) {
    case '!':
      t = TypeChar::kSingle;
      break;
    case '#':
      t = TypeChar::kDouble;
      break;
    case '%':
      t = TypeChar::kInteger;
      break;
    case '&':
      t = TypeChar::kLong;
      break;
    default:
      return TypeChar::kNone;
  }
  in.Take();
  return t;
}

NumberReading Ok(float v) {
  return {NumberReading::Status::kOk, v};
}
NumberReading Fail(NumberReading::Status s) {
  return {s, 0.0f};
}

// "&H..", "&O.." or "&..": a 16- or 32-bit integer constant. Its bits
// are read as a two's-complement integer: up to &HFFFF as a 16-bit one (so
// &HFFFF is -1 and &H8000 is -32768), above that up to &HFFFFFFFF as a
// 32-bit one; with the type character "&" the constant is always a 32-bit
// one (&HFFFF& is 65535). More than 32 bits is an overflow.
NumberReading ReadRadix(Scanner& in) {
  in.Take();  // the '&'
  int base = 8;
  if (IsLetter(in.Peek(), 'H')) {
    base = 16;
    in.Take();
  } else if (IsLetter(in.Peek(), 'O')) {
    in.Take();
  }
  uint64_t bits = 0;
  bool too_big = false;
  for (int d; (d = DigitValue(in.Peek())) < base; in.Take()) {
    bits = bits * base + d;
    if (bits > kMax32Bits) {
      too_big = true;
      bits = kMax32Bits;  // keeps the accumulation from wrapping
    }
  }
  const TypeChar type = ReadTypeChar(in);
  if (!in.AtEnd()) return Fail(NumberReading::Status::kRedo);
  if (too_big) return Fail(NumberReading::Status::kOverflow);
  const bool as_16 = type == TypeChar::kLong ? false : bits <= kMax16Bits;
  if (type == TypeChar::kInteger && !as_16) return Fail(NumberReading::Status::kTypeMismatch);
  const int64_t value = as_16 ? static_cast<int64_t>(static_cast<int16_t>(bits))
                              : static_cast<int64_t>(static_cast<int32_t>(bits));
  return Ok(static_cast<float>(value));
}

// The magnitude digits x 10^exponent rounded to the nearest integer, halves
// to even, computed exactly; saturates just above 2^32, which fits no
// integer type anyway.
uint64_t RoundedMagnitude(uint64_t digits, int64_t exponent) {
  constexpr uint64_t kSaturated = (uint64_t{1} << 32) + 1;
  if (exponent >= 0) {
    uint64_t q = digits;
    for (int64_t k = 0; k < exponent && q != 0; ++k) {
      if (q >= kSaturated) return kSaturated;
      q *= 10;
    }
    return q < kSaturated ? q : kSaturated;
  }
  // digits < 10^18, so with more than 19 places it is below 0.01.
  if (exponent < -19) return 0;
  uint64_t p = 1;
  for (int64_t k = 0; k < -exponent; ++k) p *= 10;  // at most 10^19 < 2^64
  uint64_t q = digits / p;
  const uint64_t r = digits % p;
  if (r > p - r || (r == p - r && (q & 1))) ++q;
  return q < kSaturated ? q : kSaturated;
}

// digits x 10^exponent rounded once to the nearest single, halves to even.
// The decimal string "<digits>e<exponent>" is handed to std::strtof, which
// in the C library used here converts the whole decimal string exactly
// (multi-precision arithmetic) and rounds once to float. Going through a
// double first would round twice and can land on the wrong single next to
// a halfway point (1.00000005960464478 would give 1 instead of
// 1.00000012). The string has no decimal point, so the locale's decimal
// separator cannot interfere. Returns infinity when the value rounds past
// the largest single, that is when it is at least 2^128 - 2^103.
float RoundToSingle(uint64_t digits, int64_t exponent, int digit_count) {
  if (digits == 0) return 0.0f;
  const int64_t magnitude = digit_count - 1 + exponent;  // value is about 10^magnitude
  if (magnitude > 39) return INFINITY;
  if (magnitude < -47) return 0.0f;  // below half the smallest single
  char text[64];
  std::snprintf(text, sizeof text, "%" PRIu64 "e%" PRId64, digits, exponent);
  return std::strtof(text, nullptr);
}

NumberReading ReadDecimal(Scanner& in) {
  bool negative = false;
  if (in.Peek() == '+' || in.Peek() == '-') {
    negative = in.Peek() == '-';
    in.Take();
  }
  // The value is digits x 10^exponent with at most 18 significant digits in
  // `digits`; integer digits beyond those only scale the value, fraction
  // digits beyond them are dropped.
  uint64_t digits = 0;
  int digit_count = 0;
  int64_t exponent = 0;
  bool point = false;
  for (;;) {
    const char c = in.Peek();
    if (c >= '0' && c <= '9') {
      const int d = c - '0';
      if (digit_count == 0 && d == 0) {
        if (point) --exponent;  // a leading zero after the point
      } else if (digit_count < kMaxSignificantDigits) {
        digits = digits * 10 + d;
        ++digit_count;
        if (point) --exponent;
      } else if (!point) {
        ++exponent;
      }
      in.Take();
    } else if (c == '.' && !point) {
      point = true;
      in.Take();
    } else {
      break;
    }
  }
  const char e = in.Peek();
  if (IsLetter(e, 'E') || IsLetter(e, 'D')) {
    in.Take();
    bool exp_negative = false;
    if (in.Peek() == '+' || in.Peek() == '-') {
      exp_negative = in.Peek() == '-';
      in.Take();
    }
    int64_t typed = 0;
    for (char c; (c = in.Peek()) >= '0' && c <= '9'; in.Take())
      if (typed < 1000000) typed = typed * 10 + (c - '0');  // far past any single
    exponent += exp_negative ? -typed : typed;
  }
  const TypeChar type = ReadTypeChar(in);
  if (!in.AtEnd()) return Fail(NumberReading::Status::kRedo);

  const float magnitude = RoundToSingle(digits, exponent, digit_count);
  if (std::isinf(magnitude)) return Fail(NumberReading::Status::kOverflow);
  if (type == TypeChar::kInteger || type == TypeChar::kLong) {
    // The value must round (to nearest, halves to even) to an integer of
    // that size; it then is that integer.
    const uint64_t q = RoundedMagnitude(digits, exponent);
    const uint64_t limit = type == TypeChar::kInteger ? 32767 : 2147483647;
    if (q > limit + (negative ? 1 : 0)) return Fail(NumberReading::Status::kTypeMismatch);
    const int64_t value = negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
    return Ok(static_cast<float>(value));
  }
  if (magnitude == 0.0f) return Ok(0.0f);  // no negative zero
  return Ok(negative ? -magnitude : magnitude);
}

}  // namespace

NumberReading ReadNumber(std::string_view line) {
  Scanner in(line);
  if (in.Peek() == '&') return ReadRadix(in);
  return ReadDecimal(in);
}

}  // namespace spiral
