// Fuzz target: any 32-bit pattern as a single through the picture
// "#####.##", infinities and NaN included.
//
// The text is 8 characters unless it starts with "%", and it is exactly what
// a second, slow formatting gives: the exact decimal expansion from the C
// library's printf (exact for every double, so for every single), rounded
// to 16 significant digits and then to two decimals as the picture does.
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "services/picture.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Digits of a non-negative number: digits[0..int_len) before the point,
// the rest after it.
struct Digits {
  std::string digits;
  int int_len = 0;
};

// Rounds to `keep` digits counted from the first one, halves up; a carry
// past the first digit adds one.
void RoundUpAt(Digits& d, int keep) {
  if (static_cast<int>(d.digits.size()) <= keep) return;
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (!up) return;
  for (int i = keep - 1; i >= 0; --i) {
    if (d.digits[static_cast<size_t>(i)] != '9') {
      ++d.digits[static_cast<size_t>(i)];
      return;
    }
    d.digits[static_cast<size_t>(i)] = '0';
  }
  d.digits.insert(d.digits.begin(), '1');
  ++d.int_len;
}

std::string SlowPicture(float value) {
  if (std::isnan(value) || std::isinf(value)) return "";
  // 149 places hold every single exactly.
  static char text[400];
  std::snprintf(text, sizeof text, "%.160f", std::fabs(static_cast<double>(value)));
  const std::string s(text);
  const size_t point = s.find('.');
  Digits d;
  d.digits = s.substr(0, point) + s.substr(point + 1);
  d.int_len = static_cast<int>(point);
  // Leading zeros do not count as significant.
  while (d.digits.size() > 1 && d.digits[0] == '0') {
    d.digits.erase(0, 1);
    --d.int_len;
  }
  const size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    d = Digits{"0", 1};
  } else {
    RoundUpAt(d, 16);
  }
  // Two decimals.
  if (d.int_len < 1) {
    d.digits.insert(0, static_cast<size_t>(1 - d.int_len), '0');
    d.int_len = 1;
  }
  d.digits.resize(std::max(d.digits.size(), static_cast<size_t>(d.int_len + 3)), '0');
  RoundUpAt(d, d.int_len + 2);
  std::string int_part = d.digits.substr(0, static_cast<size_t>(d.int_len));
  while (int_part.size() > 1 && int_part[0] == '0') int_part.erase(0, 1);
  const std::string decimals = d.digits.substr(static_cast<size_t>(d.int_len), 2);
  const bool zero = int_part == "0" && decimals == "00";
  const std::string sign = std::signbit(value) && !zero ? "-" : "";
  const std::string body = sign + int_part;
  if (body.size() <= 5) return std::string(5 - body.size(), ' ') + body + "." + decimals;
  if (int_part.size() <= 9) return "%" + body + "." + decimals;
  // Ten or more integer digits: four of them and two decimals, rounded by
  // the seventh digit, and a power of ten.
  Digits m{int_part + decimals, static_cast<int>(int_part.size())};
  RoundUpAt(m, 6);
  char out[32];
  const int exponent = m.int_len - 4;
  std::snprintf(out, sizeof out, "%%%c%.4s.%.2sE+%02d", sign.empty() ? ' ' : '-', m.digits.c_str(),
                m.digits.c_str() + 4, exponent);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size != 4) return -1;  // only whole singles
  uint32_t bits;
  std::memcpy(&bits, data, 4);
  const float value = std::bit_cast<float>(bits);
  const std::string got = spiral::FormatPicture(value);
  FUZZ_CHECK(got.size() == 8 || (!got.empty() && got[0] == '%'),
             "0x%08" PRIx32 ": \"%s\" is neither 8 characters nor starts with %%", bits,
             got.c_str());
  for (char c : got)
    FUZZ_CHECK(c >= ' ' && c <= '~', "0x%08" PRIx32 ": \"%s\" has an unprintable character", bits,
               got.c_str());
  if (std::isnan(value) || std::isinf(value)) return 0;
  const std::string want = SlowPicture(value);
  FUZZ_CHECK(got == want, "0x%08" PRIx32 " (%.9g): \"%s\", should be \"%s\"", bits,
             static_cast<double>(value), got.c_str(), want.c_str());
  return 0;
}
