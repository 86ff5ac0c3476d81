// Rounding to an integer: to the nearest, halves to even.
//
// These are on the hot path, so they are written out instead of calling
// nearbyint, which on a baseline x86-64 build is a library call. Adding and
// taking away 1.5 * 2^52 (1.5 * 2^23 for singles) leaves the value rounded by
// the hardware's own round-to-nearest-even; without fast-math the compiler
// may not fold the two away. Larger values take the library call.
//
// Code compiled once per code level names a type of its own file's
// anonymous namespace as `Unit`, which makes its copies of these functions
// local to that file (cmake/CodeLevels.cmake); everyone else takes the
// default. For the same reason they call the compiler's builtins rather than
// the library's functions, whose float overloads are inline functions.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spiral {

// For |v| < 2^51 only.
template <class Unit = void>
inline double RoundHalfEvenSmall(double v) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  return (v + kShift) - kShift;
}

template <class Unit = void>
inline double RoundHalfEven(double v) {
  if (__builtin_fabs(v) < 2251799813685248.0) return RoundHalfEvenSmall<Unit>(v);  // |v| < 2^51
  return __builtin_nearbyint(v);
}

// The nearest int, halves to even, or INT32_MIN for a value beyond the
// range of an int and for a NaN. On x86-64 this is the processor's own
// conversion, one instruction that rounds as every other operation here
// does (to nearest, halves to even) and is defined for every input.
template <class Unit = void>
inline int32_t RoundToInt32OrMin(double v) {
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(v));
#else
  // Elsewhere (wasm, ARM) nearbyint is one instruction, and the tests
  // below compile to selects: no branch.
  constexpr int32_t kBeyond = std::numeric_limits<int32_t>::min();
  const double r = __builtin_nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return kBeyond;  // also a NaN
  return static_cast<int32_t>(r);
#endif
}

template <class Unit = void>
inline float RoundHalfEven(float v) {
  constexpr float kShift = 12582912.0f;                               // 1.5 * 2^23
  if (__builtin_fabsf(v) < 4194304.0f) return (v + kShift) - kShift;  // |v| < 2^22
  return __builtin_nearbyintf(v);
}

}  // namespace spiral
