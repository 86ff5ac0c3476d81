// The bare kernel's frame, compiled once per code level with that level's
// -march (SPIRAL_CODE_LEVEL names it). Everything here but the one
// flattened entry point has internal linkage, the event check instantiated
// for this file's own ThisLevel among it, so no level shares code with
// another but the out-of-line event check and ramp load.
#include <cmath>

#include "bench/kernel/bare_kernel.h"
#include "services/sincos.h"

#ifndef SPIRAL_CODE_LEVEL
#error "SPIRAL_CODE_LEVEL names the level this copy is compiled for"
#endif

namespace spiral::bench {

void KernelLoadRamp(BareKernel& k, bool warm);  // bench/kernel/kernel_check.cpp

namespace {

// What makes the event check instantiated here this file's own.
struct ThisLevel {};

// Pixel offsets of the midpoint circles, each pixel once: for radius r,
// x = 0, y = r, d = 1 - r; the eight mirror images of (x, y), stop once
// x >= y, else y drops when d >= 0.
constexpr int kRings = 8;
constexpr int kRingCapacity = 8 * kRings;

struct Rings {
  int count[kRings] = {};
  int dx[kRings][kRingCapacity] = {};
  int dy[kRings][kRingCapacity] = {};
  int offset[kRings][kRingCapacity] = {};
};

constexpr Rings MakeRings() {
  Rings t;
  for (int r = 0; r < kRings; ++r) {
    auto put = [&](int dx, int dy) {
      for (int i = 0; i < t.count[r]; ++i)
        if (t.dx[r][i] == dx && t.dy[r][i] == dy) return;
      const int n = t.count[r]++;
      t.dx[r][n] = dx;
      t.dy[r][n] = dy;
      t.offset[r][n] = dy * kScreenWidth + dx;
    };
    for (int x = 0, y = r, d = 1 - r;; ++x) {
      put(x, y), put(-x, y), put(x, -y), put(-x, -y);
      put(y, x), put(-y, x), put(y, -x), put(-y, -x);
      if (x >= y) break;
      if (d >= 0) {
        d += 2 * (x - y) + 5;
        --y;
      } else {
        d += 2 * x + 3;
      }
    }
  }
  return t;
}

constexpr Rings kRing = MakeRings();
static_assert(kRing.count[0] == 1 && kRing.count[1] == 4 && kRing.count[2] == 12 &&
              kRing.count[3] == 16 && kRing.count[4] == 24);

template <int R>
inline void Stamp(uint8_t* centre, uint8_t a) {
  for (int i = 0; i < kRing.count[R]; ++i) centre[kRing.offset[R][i]] = a;
}

// The circles of radius 0 to 4, the only ones stamped whole. Compares, not
// a jump table: the radius is as good as random from dot to dot.
inline void StampSmall(uint8_t* centre, int r, uint8_t a) {
  if (r < 2) return r == 0 ? Stamp<0>(centre, a) : Stamp<1>(centre, a);
  if (r == 2) return Stamp<2>(centre, a);
  return r == 3 ? Stamp<3>(centre, a) : Stamp<4>(centre, a);
}

// A circle whose centre is on the screen. Whether it reaches past an edge
// is decided once; only then is every pixel tested. Returns the offset of
// the centre when it was stamped whole, else BareKernel::kWhole.
int32_t Circle(BareKernel& k, int cx, int cy, int r, uint8_t a) {
  if (r <= 4 && cx - r >= 0 && cx + r < kScreenWidth && cy - r >= 0 && cy + r < kScreenHeight) {
    const int32_t at = cy * kScreenWidth + cx;
    StampSmall(k.pixels + at, r, a);
    return at;
  }
  auto plot = [&](int x, int y) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      k.pixels[y * kScreenWidth + x] = a;
  };
  if (r < kRings) {
    for (int i = 0; i < kRing.count[r]; ++i) plot(cx + kRing.dx[r][i], cy + kRing.dy[r][i]);
    return BareKernel::kWhole;
  }
  // Larger dots only come from points far outside the limits.
  for (int x = 0, y = r, d = 1 - r;; ++x) {
    plot(cx + x, cy + y), plot(cx - x, cy + y), plot(cx + x, cy - y), plot(cx - x, cy - y);
    plot(cx + y, cy + x), plot(cx - y, cy + x), plot(cx + y, cy - x), plot(cx - y, cy - x);
    if (x >= y) break;
    if (d >= 0) {
      d += 2 * (x - y) + 5;
      --y;
    } else {
      d += 2 * x + 3;
    }
  }
  return BareKernel::kWhole;
}

// Nearest integer, halves to even, for |v| below 2^51: adding and taking
// away 1.5 x 2^52 leaves no fraction bits, so the sum is rounded exactly as
// std::nearbyint rounds in the default mode, without a library call.
inline int RoundHalfEven(double v) {
  constexpr double kShift = 6755399441055744.0;
  return static_cast<int>((v + kShift) - kShift);
}

// The checks of a variant: one before every statement step (Statement),
// or only where each point step begins and around the frame and the ramp
// swap (Step), or none.
template <KernelChecks C>
inline void Statement() {
  if constexpr (C == KernelChecks::kEveryStatement) KernelCheck<ThisLevel>();
}
template <KernelChecks C>
inline void Step() {
  if constexpr (C != KernelChecks::kNone) KernelCheck<ThisLevel>();
}

inline double Sgn(double v) {
  return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// PointTally = (R + 1) * (R + 1) + PointTally: for a radius of 0 to 4 the
// weight is a single, and the double sum of two singles rounded to single
// is their single sum; larger radii (the first frame's) take the double.
// The frame keeps the tally in `tally` and stores every new value.
inline void AddWeight(BareKernel& k, float& tally, int r) {
  if (r <= 4) {
    tally = static_cast<float>((r + 1) * (r + 1)) + tally;
  } else {
    const double w = r;
    tally = static_cast<float>((w + 1) * (w + 1) + static_cast<double>(tally));
  }
  k.PointTally = tally;
}

// PlotPoint; `dot` learns where the circle went.
template <KernelChecks C>
inline void PlotPoint(BareKernel& k, float x, float y, float z, float colour, BareKernel::Dot& dot,
                      float& tally) {
  Statement<C>();
  const float sx = static_cast<float>(12.0 * x + 6.0 * y + 10.0);
  Statement<C>();
  const float sy = static_cast<float>(9.0 * z - 9.0 * y + 10.0);
  Statement<C>();
  if (!(sx > -320 && sx < 319 && sy > -240 && sy < 239)) {
    dot.at = BareKernel::kOff;
    return;
  }
  Statement<C>();
  float r = static_cast<float>(std::floor((static_cast<double>(y) + 20) / 10));
  Statement<C>();
  if (r < 0) r = 0;
  Statement<C>();
  AddWeight(k, tally, static_cast<int>(r));
  Statement<C>();
  // One window unit per pixel, origin at pixel (320, 239), y upwards. The
  // single sx plus 320 is exact in double wherever the rounding can go
  // either way, so scaling by 639 / 639 could change nothing.
  const int cx = RoundHalfEven(static_cast<double>(sx) + 320);
  const int cy = RoundHalfEven(239 - static_cast<double>(sy));
  // The colour is always a whole number 0..15 here.
  const int a = static_cast<int>(colour) & 0x0F;
  dot.r = static_cast<int32_t>(r);
  dot.at = Circle(k, cx, cy, dot.r, static_cast<uint8_t>(a));
}

// PlotPoint of a wipe, in colour 0: the same position gives the same centre,
// edge test and radius, so a dot stamped whole is wiped by stamping black at
// its offset; the checks and the tally are made all the same.
template <KernelChecks C>
inline void Wipe(BareKernel& k, const BareKernel::Dot& dot, float z, float& tally) {
  if (dot.at == BareKernel::kWhole) {
    BareKernel::Dot scratch;
    return PlotPoint<C>(k, dot.x, dot.y, z, 0, scratch, tally);
  }
  Statement<C>();
  Statement<C>();
  Statement<C>();
  if (dot.at == BareKernel::kOff) return;
  Statement<C>();
  Statement<C>();
  Statement<C>();
  AddWeight(k, tally, dot.r);
  Statement<C>();
  StampSmall(k.pixels + dot.at, dot.r, 0);
}

template <KernelChecks C>
void SwapRamp(BareKernel& k) {
  Step<C>();
  if (k.PaletteState == 1) {
    Step<C>();
    k.PaletteState = 2;
    Step<C>();
    KernelLoadRamp(k, true);
  } else {
    Step<C>();
    k.PaletteState = 1;
    Step<C>();
    KernelLoadRamp(k, false);
  }
}

// Nothing a check can run touches the point arrays, so each is read once.
// cos_a and sin_a are those of the slot's angle, taken for the whole frame;
// angle_step is PiValue / 90, which never changes during a frame.
template <KernelChecks C>
inline void PointStep(BareKernel& k, int s, double cos_a, double sin_a, double angle_step,
                      float& tally) {
  float(&tr)[BareKernel::kTrail + 1] = k.TrailRadius[s];
  float(&ta)[BareKernel::kTrail + 1] = k.TrailAngle[s];
  float(&th)[BareKernel::kTrail + 1] = k.TrailHeight[s];
  BareKernel::Dot& dot = k.dots[s][k.next[s]];

  // Wipe the oldest trail dot, where it was drawn four steps ago: its x and
  // y are kept, its height is the trail's. The colour is 0.
  Step<C>();
  k.WipeX = dot.x;
  Statement<C>();
  k.WipeY = dot.y;
  Statement<C>();
  const float wipe_z = k.WipeZ = th[4];
  Statement<C>();
  k.WipeColour = 0;
  Statement<C>();
  Wipe<C>(k, dot, wipe_z, tally);

  // Draw the current position; its dot takes the wiped one's place.
  const float radius = k.Radius[s], angle = k.Angle[s], height = k.Height[s];
  Statement<C>();
  const float draw_x = k.DrawX = static_cast<float>(static_cast<double>(radius) * cos_a);
  Statement<C>();
  const float draw_y = k.DrawY = static_cast<float>(static_cast<double>(radius) * sin_a);
  Statement<C>();
  k.DrawZ = height;
  Statement<C>();
  float colour = k.DrawColour =
      static_cast<float>(std::floor((static_cast<double>(draw_y) * 4 + 40) / 5));
  Statement<C>();
  if (!(colour > 1)) k.DrawColour = colour = 1;
  Statement<C>();
  if (colour >= 15) k.DrawColour = colour = 15;
  Statement<C>();
  PlotPoint<C>(k, draw_x, draw_y, height, colour, dot, tally);
  dot.x = draw_x;
  dot.y = draw_y;
  k.next[s] = static_cast<uint8_t>((k.next[s] + 1) & 3);

  // Shift the trail and record this position at its head.
  Statement<C>();
  for (int t = 4; t >= 2; --t) {
    k.K = static_cast<float>(t);
    Statement<C>();
    tr[t] = tr[t - 1];
    Statement<C>();
    ta[t] = ta[t - 1];
    Statement<C>();
    th[t] = th[t - 1];
  }
  k.K = 1;
  Statement<C>();
  tr[1] = radius;
  Statement<C>();
  ta[1] = angle;
  Statement<C>();
  th[1] = height;

  // Radius, with the bounce that turns every point and swaps the ramp.
  Statement<C>();
  const float moved = k.Radius[s] =
      static_cast<float>(static_cast<double>(radius) + static_cast<double>(k.RadiusStep[s]));
  Statement<C>();
  if (std::fabs(static_cast<double>(moved)) > 20) {
    Statement<C>();
    k.Radius[s] = static_cast<float>(Sgn(moved) * 20);
    Statement<C>();
    const int n = static_cast<int>(k.PointCount);
    for (int j = 1; j <= n; ++j) {
      k.K = static_cast<float>(j);
      Statement<C>();
      k.RadiusStep[j] = -k.RadiusStep[j];
    }
    k.K = static_cast<float>(n + 1);
    Statement<C>();
    SwapRamp<C>(k);
  }

  // Angle.
  Statement<C>();
  k.Angle[s] = static_cast<float>(static_cast<double>(angle) + angle_step);

  // Height, with a bounce for this point alone.
  Statement<C>();
  const float risen = k.Height[s] =
      static_cast<float>(static_cast<double>(height) + static_cast<double>(k.HeightStep[s]));
  Statement<C>();
  if (std::fabs(static_cast<double>(risen)) > 30) {
    Statement<C>();
    k.Height[s] = static_cast<float>(Sgn(risen) * 30);
    Statement<C>();
    k.HeightStep[s] = -k.HeightStep[s];
  }
}

// The cosines and sines of slots 1 to n's angles into a row of the memo;
// returns the row. Slot s's angle starts seven angle steps beyond slot
// s + 1's and grows by the same single at every step; once the angles have
// crossed into coarser binades the roundings pull the trajectories
// together, and slot s's angle is then, bit for bit, the one slot s + 1 had
// seven frames before. Such an angle takes that slot's cosine and sine; the
// rest are taken all at once.
inline unsigned FrameSines(BareKernel& k, int n) {
  const unsigned row = k.memo_frames % BareKernel::kMemoRows;
  const unsigned lagged = (k.memo_frames + 1) % BareKernel::kMemoRows;
  ++k.memo_frames;
  uint32_t* bits = k.memo_bits[row];
  double* sin_row = k.memo_sin[row];
  double* cos_row = k.memo_cos[row];
  int16_t miss_slot[BareKernel::kMaxPoints];
  float miss_angle[BareKernel::kMaxPoints];
  double miss_sin[BareKernel::kMaxPoints], miss_cos[BareKernel::kMaxPoints];
  int misses = 0;
  for (int s = 1; s <= n; ++s) {
    const uint32_t b = __builtin_bit_cast(uint32_t, k.Angle[s]);
    bits[s] = b;
    if (b == k.memo_bits[lagged][s + 1]) {
      sin_row[s] = k.memo_sin[lagged][s + 1];
      cos_row[s] = k.memo_cos[lagged][s + 1];
    } else {
      miss_slot[misses] = static_cast<int16_t>(s);
      miss_angle[misses] = k.Angle[s];
      ++misses;
    }
  }
  SinCosBatch<ThisLevel>(miss_angle, miss_sin, miss_cos, misses);
  for (int m = 0; m < misses; ++m) {
    sin_row[miss_slot[m]] = miss_sin[m];
    cos_row[miss_slot[m]] = miss_cos[m];
  }
  k.sines_taken += misses;
  k.sines_reused += n - misses;
  return row;
}

template <KernelChecks C, bool kReuse>
inline void Frame(BareKernel& k) {
  Step<C>();
  k.FrameCount = static_cast<float>(static_cast<double>(k.FrameCount) + 1);
  Step<C>();
  // A whole count visits each slot once, and only its own step moves its
  // angle: the frame's angles are the slots' as the frame begins.
  const int n = static_cast<int>(k.PointCount);
  const double angle_step = static_cast<double>(k.PiValue) / 90;
  float tally = k.PointTally;
  if constexpr (kReuse) {
    const unsigned row = FrameSines(k, n);
    const double* sin_a = k.memo_sin[row];
    const double* cos_a = k.memo_cos[row];
    for (int s = n; s >= 1; --s) {
      k.I = static_cast<float>(s);
      PointStep<C>(k, s, cos_a[s], sin_a[s], angle_step, tally);
    }
  } else {
    double sin_a[BareKernel::kMaxPoints + 1], cos_a[BareKernel::kMaxPoints + 1];
    SinCosBatch<ThisLevel>(k.Angle + 1, sin_a + 1, cos_a + 1, n);
    for (int s = n; s >= 1; --s) {
      k.I = static_cast<float>(s);
      PointStep<C>(k, s, cos_a[s], sin_a[s], angle_step, tally);
    }
  }
  k.I = 0;
}

template <KernelChecks C, bool kReuse>
[[gnu::flatten]] void FrameEntry(BareKernel& k) {
  Frame<C, kReuse>(k);
}

}  // namespace

template <>
KernelFrameFn KernelFrameAtLevel<CodeLevel::SPIRAL_CODE_LEVEL>(KernelVariant variant) {
  switch (variant.checks) {
    case KernelChecks::kEveryStep:
      return variant.reuse ? FrameEntry<KernelChecks::kEveryStep, true>
                           : FrameEntry<KernelChecks::kEveryStep, false>;
    case KernelChecks::kNone:
      return variant.reuse ? FrameEntry<KernelChecks::kNone, true>
                           : FrameEntry<KernelChecks::kNone, false>;
    default:
      return variant.reuse ? FrameEntry<KernelChecks::kEveryStatement, true>
                           : FrameEntry<KernelChecks::kEveryStatement, false>;
  }
}

template <>
[[gnu::flatten]] void KernelSinCosAtLevel<CodeLevel::SPIRAL_CODE_LEVEL>(const float* x,
                                                                        double* sin_out,
                                                                        double* cos_out, int n) {
  SinCosBatch<ThisLevel>(x, sin_out, cos_out, n);
}

}  // namespace spiral::bench
