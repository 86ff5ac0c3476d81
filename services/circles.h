// The pixel sets of small circles by the midpoint rule, worked out at
// compile time, and the direct stores of a small circle wholly on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/frame/frame.h"

namespace spiral::circles {

// Pixel coordinates and radii beyond this are not drawn at all; it keeps
// every sum of a centre and a radius, and the midpoint error term, well
// inside an int.
inline constexpr double kCoordinateLimit = 1 << 28;

// The midpoint rule: x = 0, y = r, d = 1 - r; plot the eight symmetric
// offsets, stop once x >= y, otherwise move on by the sign of d (both
// updates use x and y from before the change). An offset may come twice.
template <typename Plot>
constexpr void Midpoint(int r, Plot&& plot) {
  int x = 0, y = r, d = 1 - r;
  for (;;) {
    plot(x, y), plot(-x, y), plot(x, -y), plot(-x, -y);
    plot(y, x), plot(-y, x), plot(y, -x), plot(-y, -x);
    if (x >= y) break;
    if (d >= 0) {
      d += 2 * (x - y) + 5;
      --y;
    } else {
      d += 2 * x + 3;
    }
    ++x;
  }
}

// The pixel sets of small circles, worked out once by the midpoint rule of
// DrawCircle, each pixel listed once. A dot of the animation has a radius
// of 0 to 4; the table reaches a little further.
inline constexpr int kTableRadii = 16;
inline constexpr int kTableCapacity = 8 * kTableRadii;

struct CircleTable {
  int count[kTableRadii] = {};
  int8_t dx[kTableRadii][kTableCapacity] = {};
  int8_t dy[kTableRadii][kTableCapacity] = {};
  int32_t offset[kTableRadii][kTableCapacity] = {};  // dy * width + dx
};

constexpr CircleTable MakeCircleTable() {
  CircleTable t;
  for (int r = 0; r < kTableRadii; ++r) {
    auto add = [&](int dx, int dy) {
      for (int i = 0; i < t.count[r]; ++i)
        if (t.dx[r][i] == dx && t.dy[r][i] == dy) return;
      t.dx[r][t.count[r]] = static_cast<int8_t>(dx);
      t.dy[r][t.count[r]] = static_cast<int8_t>(dy);
      t.offset[r][t.count[r]] = dy * kScreenWidth + dx;
      ++t.count[r];
    };
    Midpoint(r, add);
  }
  return t;
}

inline constexpr CircleTable kCircles = MakeCircleTable();

// The stores of one small circle wholly on the screen, unrolled with the
// offsets as constants: template arguments, so that no build reads them
// from the table at run time. `Unit` as in services/rounding.h.
//
// The stores go from the top left corner of the circle's square rather
// than its centre, so that every offset is 0 or more: wasm's stores take a
// constant offset of that kind in the instruction itself, where a negative
// one costs an addition of its own for each pixel. The empty asm keeps the
// compiler from folding the corner back into the centre.
template <class Unit, int32_t... Offset>
[[gnu::always_inline]] inline void StoreAt(uint8_t* corner, uint8_t a) {
  ((corner[Offset] = a), ...);
}

template <class Unit, int R, size_t... I>
[[gnu::always_inline]] inline void StoreCircle(uint8_t* centre, uint8_t a,
                                               std::index_sequence<I...>) {
  constexpr int32_t kCorner = R * kScreenWidth + R;  // no offset reaches further back
  static_assert(((kCircles.offset[R][I] + kCorner >= 0) && ...));
  uint8_t* corner = centre - kCorner;
  asm("" : "+r"(corner));
  StoreAt<Unit, (kCircles.offset[R][I] + kCorner)...>(corner, a);
}

template <class Unit, int R>
[[gnu::always_inline]] inline void StoreCircle(uint8_t* centre, uint8_t a) {
  StoreCircle<Unit, R>(centre, a, std::make_index_sequence<kCircles.count[R]>());
}

// The radii the animation draws with: 0 to 4.
inline constexpr int kStampedRadius = 4;

// A few compares rather than a jump table: the radius of the next dot is
// as good as random, and an indirect jump mispredicts more often and at a
// higher price than these branches.
template <class Unit = void>
[[gnu::always_inline]] inline void Stamp(uint8_t* centre, int r, uint8_t a) {
  if (r <= 1) {
    if (r == 0) return StoreCircle<Unit, 0>(centre, a);
    if (r == 1) return StoreCircle<Unit, 1>(centre, a);
    return;
  }
  if (r == 2) return StoreCircle<Unit, 2>(centre, a);
  if (r == 3) return StoreCircle<Unit, 3>(centre, a);
  if (r == 4) return StoreCircle<Unit, 4>(centre, a);
}

// Whether a * k / k is a itself for every k below 2^10 (639 and 479 among
// them): when the low 10 bits of a's significand are clear, a * k is exact,
// and so is its quotient by k.
inline bool ScaleIsIdentity(double a) {
  uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  return (bits & 0x3FF) == 0;
}

}  // namespace spiral::circles
