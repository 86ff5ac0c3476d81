// Rounding to an integer: to the nearest, halves to even.
//
// These are on the hot path, so they are written out instead of calling
// nearbyint, which on a baseline x86-64 build is a library call. Adding and
// taking away 1.5 * 2^52 (1.5 * 2^23 for singles) leaves the value rounded by
// the hardware's own round-to-nearest-even; without fast-math the compiler
// may not fold the two away. Larger values take the library call.
#pragma once

#include <cmath>

namespace spiral {

// For |v| < 2^51 only.
inline double RoundHalfEvenSmall(double v) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  return (v + kShift) - kShift;
}

inline double RoundHalfEven(double v) {
  if (std::fabs(v) < 2251799813685248.0) return RoundHalfEvenSmall(v);  // |v| < 2^51
  return std::nearbyint(v);
}

inline float RoundHalfEven(float v) {
  constexpr float kShift = 12582912.0f;                         // 1.5 * 2^23
  if (std::fabs(v) < 4194304.0f) return (v + kShift) - kShift;  // |v| < 2^22
  return std::nearbyint(v);
}

}  // namespace spiral
