// Fuzz target: any byte string read as a typed line.
//
// The reader must answer a value, "Redo from start", "Overflow" or "Type
// mismatch", and exactly what a second, slow reading of the same line gives:
// the line's grammar read again here with every blank removed first, and the
// value rounded to a single with exact big-integer arithmetic (no library
// conversion), so that a fault in either the grammar or the rounding shows.
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "services/number_reader.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using spiral::NumberReading;
using Status = NumberReading::Status;

// A non-negative integer of any size, 32-bit limbs, least significant first.
class Big {
 public:
  explicit Big(uint64_t v) {
    for (; v != 0; v >>= 32) limbs_.push_back(static_cast<uint32_t>(v));
  }
  void MulSmall(uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t p = uint64_t{limb} * m + carry;
      limb = static_cast<uint32_t>(p);
      carry = p >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }
  void MulPow(uint32_t base, int n) {
    for (int i = 0; i < n; ++i) MulSmall(base);
  }
  friend int Compare(const Big& a, const Big& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (size_t i = a.limbs_.size(); i-- > 0;)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }

 private:
  std::vector<uint32_t> limbs_;
};

// Compares d x 10^e10 with m x 2^e2, exactly.
int CompareDecimalBinary(uint64_t d, int e10, uint64_t m, int e2) {
  Big a(d), b(m);
  // d x 5^e10 x 2^e10 against m x 2^e2: clear the negative powers by
  // multiplying both sides.
  if (e10 >= 0) {
    a.MulPow(5, e10);
  } else {
    b.MulPow(5, -e10);
  }
  const int low = std::min(e10, e2);
  a.MulPow(2, e10 - low);
  b.MulPow(2, e2 - low);
  return Compare(a, b);
}

// The single with bit pattern u (0 .. 0x7F800000, the last standing for
// 2^128) as m x 2^e.
void Split(uint32_t u, uint64_t* m, int* e) {
  const uint32_t field = u >> 23;
  if (field == 0) {
    *m = u & 0x7FFFFF;
    *e = -149;
  } else {
    *m = (u & 0x7FFFFF) | 0x800000;
    *e = static_cast<int>(field) - 150;
  }
}

// d x 10^e10 rounded to the nearest single, halves to even; the bit pattern
// of infinity when it rounds past the largest single.
uint32_t RoundToSingleBits(uint64_t d, int e10) {
  if (d == 0) return 0;
  int digits = 0;
  for (uint64_t t = d; t != 0; t /= 10) ++digits;
  if (digits + e10 > 40) return 0x7F800000;  // at least 10^40
  if (digits + e10 < -46) return 0;          // below 10^-46, under half the least single
  // The largest pattern whose value is at most the number.
  uint32_t lo = 0, hi = 0x7F800000;
  while (hi - lo > 1) {
    const uint32_t mid = lo + (hi - lo) / 2;
    uint64_t m;
    int e;
    Split(mid, &m, &e);
    if (CompareDecimalBinary(d, e10, m, e) >= 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  uint64_t m;
  int e;
  Split(lo, &m, &e);
  const int at_lo = CompareDecimalBinary(d, e10, m, e);
  if (at_lo == 0) return lo;
  // Between lo and lo + 1: the halfway point is (2m + 1) x 2^(e - 1).
  const int half = CompareDecimalBinary(d, e10, 2 * m + 1, e - 1);
  if (half < 0) return lo;
  if (half > 0) return lo + 1;
  return (lo & 1) ? lo + 1 : lo;
}

float FromBits(uint32_t u, bool negative) {
  return std::bit_cast<float>(u | (negative ? 0x80000000u : 0));
}

struct Expected {
  Status status = Status::kOk;
  float value = 0;
};

Expected Redo() {
  return {Status::kRedo, 0};
}

bool TypeCharAt(const std::string& s, size_t i) {
  return i < s.size() && std::strchr("!#%&", s[i]) != nullptr && s[i] != '\0';
}

// "&H..", "&O.." or "&..": the bits as a 16-bit two's-complement integer up
// to &HFFFF (unless the type character is "&"), as a 32-bit one above.
Expected SlowRadix(const std::string& s) {
  size_t i = 1;
  unsigned base = 8;
  if (i < s.size() && (s[i] == 'H' || s[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < s.size() && (s[i] == 'O' || s[i] == 'o')) {
    ++i;
  }
  const char* const hex = "0123456789abcdef";
  uint64_t bits = 0;
  int significant = 0;  // digits from the first non-zero one
  for (; i < s.size(); ++i) {
    const char c = static_cast<char>(s[i] >= 'A' && s[i] <= 'Z' ? s[i] - 'A' + 'a' : s[i]);
    const char* at = c != '\0' ? std::strchr(hex, c) : nullptr;
    if (at == nullptr || static_cast<unsigned>(at - hex) >= base) break;
    if (bits != 0 || at != hex) ++significant;
    if (significant <= 12) bits = bits * base + static_cast<unsigned>(at - hex);
  }
  char type = 0;
  if (TypeCharAt(s, i)) type = s[i++];
  if (i != s.size()) return Redo();
  if (significant > 12 || bits > 0xFFFFFFFFu) return {Status::kOverflow, 0};
  const bool as_16 = type != '&' && bits <= 0xFFFF;
  if (type == '%' && !as_16) return {Status::kTypeMismatch, 0};
  int64_t v;
  if (as_16) {
    v = bits >= 0x8000 ? static_cast<int64_t>(bits) - 0x10000 : static_cast<int64_t>(bits);
  } else {
    v = bits >= 0x80000000u ? static_cast<int64_t>(bits) - 0x100000000 : static_cast<int64_t>(bits);
  }
  const uint64_t mag = static_cast<uint64_t>(v < 0 ? -v : v);
  return {Status::kOk, v == 0 ? 0.0f : FromBits(RoundToSingleBits(mag, 0), v < 0)};
}

// d x 10^e10 rounded to an integer, halves to even, or more than 2^32 if it
// is at least that large.
uint64_t RoundToInteger(uint64_t d, int e10) {
  constexpr uint64_t kHuge = (uint64_t{1} << 32) + 1;
  if (e10 >= 0) {
    unsigned __int128 v = d;
    for (int i = 0; i < e10; ++i) {
      v *= 10;
      if (v >= kHuge) return kHuge;
    }
    return static_cast<uint64_t>(v);
  }
  if (e10 < -30) return 0;  // d < 10^18, so below 10^-12
  unsigned __int128 p = 1;
  for (int i = 0; i < -e10; ++i) p *= 10;
  unsigned __int128 q = d / p;
  const unsigned __int128 r = d % p;
  if (2 * r > p || (2 * r == p && (q & 1))) ++q;
  return q >= kHuge ? kHuge : static_cast<uint64_t>(q);
}

Expected SlowDecimal(const std::string& s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string mantissa;  // every digit typed, in order
  long long point = -1;  // digits before the point, -1 if there is none
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      mantissa.push_back(s[i]);
    } else if (s[i] == '.' && point < 0) {
      point = static_cast<long long>(mantissa.size());
    } else {
      break;
    }
  }
  long long typed_exponent = 0;
  if (i < s.size() && std::strchr("EeDd", s[i]) != nullptr && s[i] != '\0') {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      typed_exponent = std::min(typed_exponent * 10 + (s[i] - '0'), 100000000LL);
    if (exp_negative) typed_exponent = -typed_exponent;
  }
  char type = 0;
  if (TypeCharAt(s, i)) type = s[i++];
  if (i != s.size()) return Redo();

  // The value is int(mantissa) x 10^scale; leading zeros change nothing,
  // and only the first 18 significant digits count (the rest are cut off).
  long long scale = (point < 0 ? static_cast<long long>(mantissa.size()) : point) -
                    static_cast<long long>(mantissa.size());
  const size_t first = mantissa.find_first_not_of('0');
  mantissa = first == std::string::npos ? "" : mantissa.substr(first);
  if (mantissa.size() > 18) {
    scale += static_cast<long long>(mantissa.size() - 18);
    mantissa.resize(18);
  }
  uint64_t d = 0;
  for (char c : mantissa) d = d * 10 + static_cast<uint64_t>(c - '0');
  const long long e_long = scale + typed_exponent;
  if (d == 0) return {Status::kOk, 0.0f};
  // Far outside the singles either way; keeps the exponent an int.
  if (e_long > 100) return {Status::kOverflow, 0};
  const int e10 = e_long < -200 ? -200 : static_cast<int>(e_long);

  const uint32_t bits = RoundToSingleBits(d, e10);
  if (bits == 0x7F800000) return {Status::kOverflow, 0};
  if (type == '%' || type == '&') {
    const uint64_t q = RoundToInteger(d, e10);
    const uint64_t limit = (type == '%' ? 32767u : 2147483647u) + (negative ? 1u : 0u);
    if (q > limit) return {Status::kTypeMismatch, 0};
    if (q == 0) return {Status::kOk, 0.0f};
    return {Status::kOk, FromBits(RoundToSingleBits(q, 0), negative)};
  }
  if (bits == 0) return {Status::kOk, 0.0f};
  return {Status::kOk, FromBits(bits, negative)};
}

Expected SlowRead(std::string_view line) {
  std::string s;
  for (char c : line)
    if (c != ' ' && c != '\t') s.push_back(c);
  if (!s.empty() && s[0] == '&') return SlowRadix(s);
  return SlowDecimal(s);
}

const char* Name(Status s) {
  switch (s) {
    case Status::kOk:
      return "a value";
    case Status::kRedo:
      return "Redo from start";
    case Status::kOverflow:
      return "Overflow";
    case Status::kTypeMismatch:
      return "Type mismatch";
  }
  return "no answer at all";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const NumberReading got = spiral::ReadNumber(line);
  const Expected want = SlowRead(line);
  const std::string shown(line);
  FUZZ_CHECK(got.status == Status::kOk || got.status == Status::kRedo ||
                 got.status == Status::kOverflow || got.status == Status::kTypeMismatch,
             "line \"%s\": status %d", shown.c_str(), static_cast<int>(got.status));
  FUZZ_CHECK(got.status == want.status, "line \"%s\": read as %s, should be %s", shown.c_str(),
             Name(got.status), Name(want.status));
  if (got.status == Status::kOk) {
    FUZZ_CHECK(std::bit_cast<uint32_t>(got.value) == std::bit_cast<uint32_t>(want.value),
               "line \"%s\": value %.9g (0x%08" PRIx32 "), should be %.9g (0x%08" PRIx32 ")",
               shown.c_str(), static_cast<double>(got.value), std::bit_cast<uint32_t>(got.value),
               static_cast<double>(want.value), std::bit_cast<uint32_t>(want.value));
  }
  return 0;
}
