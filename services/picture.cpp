#include "services/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace spiral {
namespace {

// A non-negative decimal number 0.d1 d2 d3 ... x 10^int_len: int_len digits
// stand before the decimal point (none, or leading zeros after it, when
// int_len <= 0).
struct Decimal {
  std::string digits;  // most significant first, no leading zero; empty for 0
  int int_len = 0;
};

// The exact decimal expansion of a finite, non-negative single. A single is
// m x 2^e with an integer m below 2^24, so it is the integer m x 2^e when
// e >= 0, and m x 5^-e with -e decimal places when e < 0: always finite.
Decimal ExactDecimal(float magnitude) {
  uint32_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int exponent_field = static_cast<int>((bits >> 23) & 0xFF);
  uint64_t m = bits & 0x7FFFFF;
  int e = -149;  // subnormals
  if (exponent_field != 0) {
    m |= 0x800000;
    e = exponent_field - 150;
  }
  Decimal out;
  if (m == 0) return out;
  while ((m & 1) == 0 && e < 0) {
    m >>= 1;
    ++e;
  }

  // Little-endian decimal digits, multiplied up in chunks that keep every
  // digit product below 2^64.
  std::vector<uint8_t> n;
  for (; m != 0; m /= 10) n.push_back(static_cast<uint8_t>(m % 10));
  const bool halve = e < 0;  // 2^-k = 5^k / 10^k
  int remaining = halve ? -e : e;
  while (remaining > 0) {
    const int step = std::min(remaining, halve ? 13 : 30);
    uint64_t factor = 1;
    for (int i = 0; i < step; ++i) factor *= halve ? 5 : 2;
    uint64_t carry = 0;
    for (uint8_t& digit : n) {
      const uint64_t v = digit * factor + carry;
      digit = static_cast<uint8_t>(v % 10);
      carry = v / 10;
    }
    for (; carry != 0; carry /= 10) n.push_back(static_cast<uint8_t>(carry % 10));
    remaining -= step;
  }

  out.digits.reserve(n.size());
  // Most significant first. (A reversed range would say the same, but clang
  // 14 cannot compile one with this standard library.)
  for (auto it = n.rbegin(); it != n.rend(); ++it)  // NOLINT(modernize-loop-convert)
    out.digits.push_back(static_cast<char>('0' + *it));
  out.int_len = static_cast<int>(n.size()) - (halve ? -e : 0);
  return out;
}

// Keeps the first `keep` digits and rounds by the first digit dropped:
// 5 or more rounds up, carrying as far as needed; less truncates.
void RoundAt(Decimal& d, int keep) {
  if (static_cast<int>(d.digits.size()) <= keep) return;
  if (keep < 0) {  // the first dropped digit is a leading zero
    d = Decimal{};
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.int_len;
    } else {
      ++d.digits[i];
    }
  }
  if (d.digits.empty()) d = Decimal{};
}

// Digit number `index` of d counted from the first integer position, with
// the zeros that the representation leaves out.
char DigitAt(const Decimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

}  // namespace

std::string FormatPicture(float value) {
  if (std::isnan(value)) return "%NAN";
  const bool negative_input = std::signbit(value);
  if (std::isinf(value)) return negative_input ? "%-INF" : "%INF";

  // 1. The exact value, to 16 significant digits, halves up.
  Decimal d = ExactDecimal(std::fabs(value));
  RoundAt(d, 16);
  // 2. Two decimals, by the first digit dropped.
  RoundAt(d, d.int_len + 2);
  // A value that rounds to zero is written without a sign.
  const bool negative = negative_input && !d.digits.empty();

  // 3. The integer digits without leading zeros (one "0" for zero), and the
  // two decimals.
  std::string int_part;
  if (d.int_len <= 0 || d.digits.empty()) {
    int_part = "0";
  } else {
    for (int i = 0; i < d.int_len; ++i) int_part.push_back(DigitAt(d, i));
  }
  const std::string decimals{DigitAt(d, d.int_len), DigitAt(d, d.int_len + 1)};
  const std::string sign = negative ? "-" : "";

  // 4. It fits the five digit positions (a minus sign takes one of them).
  const int width = static_cast<int>(sign.size() + int_part.size());
  if (width <= 5) return std::string(5 - width, ' ') + sign + int_part + "." + decimals;
  // 5. Six to nine integer digits: the whole number after "%".
  if (int_part.size() <= 9) return "%" + sign + int_part + "." + decimals;

  // 6. Ten or more: the first six digits as a mantissa with four integer
  // digits and two decimals, rounded by the seventh digit, times a power of
  // ten: 1000000000 is 1000.00 x 10^6.
  Decimal mantissa{int_part + decimals, static_cast<int>(int_part.size())};
  RoundAt(mantissa, 6);  // a carry out of the top digit raises int_len
  const int exponent = mantissa.int_len - 4;
  char text[32];
  std::snprintf(text, sizeof text, "%%%c%c%c%c%c.%c%cE%c%02d", negative ? '-' : ' ',
                DigitAt(mantissa, 0), DigitAt(mantissa, 1), DigitAt(mantissa, 2),
                DigitAt(mantissa, 3), DigitAt(mantissa, 4), DigitAt(mantissa, 5),
                exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return text;
}

}  // namespace spiral
