#include "bench/bare_kernel.h"

#include <cmath>

namespace spiral::bench {
namespace {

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

// A circle whose centre is on the screen. Whether it reaches past an edge
// is decided once; only then is every pixel tested.
void Circle(BareKernel& k, int cx, int cy, int r, uint8_t a) {
  if (cx - r >= 0 && cx + r < kScreenWidth && cy - r >= 0 && cy + r < kScreenHeight) {
    uint8_t* centre = k.pixels + cy * kScreenWidth + cx;
    switch (r) {
      case 0:
        return Stamp<0>(centre, a);
      case 1:
        return Stamp<1>(centre, a);
      case 2:
        return Stamp<2>(centre, a);
      case 3:
        return Stamp<3>(centre, a);
      case 4:
        return Stamp<4>(centre, a);
      default:
        break;
    }
  }
  auto plot = [&](int x, int y) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      k.pixels[y * kScreenWidth + x] = a;
  };
  if (r < kRings) {
    for (int i = 0; i < kRing.count[r]; ++i) plot(cx + kRing.dx[r][i], cy + kRing.dy[r][i]);
    return;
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
}

// Nearest integer, halves to even, for |v| below 2^51: adding and taking
// away 1.5 x 2^52 leaves no fraction bits, so the sum is rounded exactly as
// std::nearbyint rounds in the default mode, without a library call.
int RoundHalfEven(double v) {
  constexpr double kShift = 6755399441055744.0;
  return static_cast<int>((v + kShift) - kShift);
}

double Sgn(double v) {
  return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

void PlotPoint(BareKernel& k, float x, float y, float z, float colour) {
  KernelCheck();
  const float sx = static_cast<float>(12.0 * x + 6.0 * y + 10.0);
  KernelCheck();
  const float sy = static_cast<float>(9.0 * z - 9.0 * y + 10.0);
  KernelCheck();
  if (!(sx > -320 && sx < 319 && sy > -240 && sy < 239)) return;
  KernelCheck();
  float r = static_cast<float>(std::floor((static_cast<double>(y) + 20) / 10));
  KernelCheck();
  if (r < 0) r = 0;
  KernelCheck();
  k.PointTally = static_cast<float>((static_cast<double>(r) + 1) * (static_cast<double>(r) + 1) +
                                    static_cast<double>(k.PointTally));
  KernelCheck();
  // One window unit per pixel, origin at pixel (320, 239), y upwards. The
  // single sx plus 320 is exact in double wherever the rounding can go
  // either way, so scaling by 639 / 639 could change nothing.
  const int cx = RoundHalfEven(static_cast<double>(sx) + 320);
  const int cy = RoundHalfEven(239 - static_cast<double>(sy));
  // The colour is always a whole number 0..15 here.
  const int a = static_cast<int>(colour) & 0x0F;
  Circle(k, cx, cy, static_cast<int>(r), static_cast<uint8_t>(a));
}

void LoadRamp(BareKernel& k, bool warm) {
  for (int c = 1; c <= 15; ++c) {
    KernelCheck();
    // Whole numbers throughout, so integer arithmetic gives the same value.
    const uint32_t v = warm ? c * 1024 + 62 : c * 4 + c * 1024 + 4063232;
    k.palette[c] = Rgb6{static_cast<uint8_t>(v & 0x3F), static_cast<uint8_t>((v >> 8) & 0x3F),
                        static_cast<uint8_t>((v >> 16) & 0x3F)};
  }
}

void SwapRamp(BareKernel& k) {
  KernelCheck();
  if (k.PaletteState == 1) {
    KernelCheck();
    k.PaletteState = 2;
    KernelCheck();
    LoadRamp(k, true);
  } else {
    KernelCheck();
    k.PaletteState = 1;
    KernelCheck();
    LoadRamp(k, false);
  }
}

void PointStep(BareKernel& k, int s) {
  float(&tr)[BareKernel::kTrail + 1] = k.TrailRadius[s];
  float(&ta)[BareKernel::kTrail + 1] = k.TrailAngle[s];
  float(&th)[BareKernel::kTrail + 1] = k.TrailHeight[s];
  float(&tx)[BareKernel::kTrail + 1] = k.TrailDrawX[s];
  float(&ty)[BareKernel::kTrail + 1] = k.TrailDrawY[s];

  // Wipe the oldest trail dot, where it was drawn four steps ago.
  KernelCheck();
  const float wipe_x = tx[4];
  KernelCheck();
  const float wipe_y = ty[4];
  KernelCheck();
  const float wipe_z = th[4];
  KernelCheck();
  const float wipe_colour = 0;
  KernelCheck();
  PlotPoint(k, wipe_x, wipe_y, wipe_z, wipe_colour);

  // Draw the current position.
  // Nothing a check can run touches the point arrays, so the radius and
  // angle are read once; the compiler may then take cos and sin together.
  const float radius = k.Radius[s], angle = k.Angle[s];
  KernelCheck();
  const float draw_x =
      static_cast<float>(static_cast<double>(radius) * std::cos(static_cast<double>(angle)));
  KernelCheck();
  const float draw_y =
      static_cast<float>(static_cast<double>(radius) * std::sin(static_cast<double>(angle)));
  KernelCheck();
  const float draw_z = k.Height[s];
  KernelCheck();
  float colour = static_cast<float>(std::floor((static_cast<double>(draw_y) * 4 + 40) / 5));
  KernelCheck();
  if (!(colour > 1)) colour = 1;
  KernelCheck();
  if (colour >= 15) colour = 15;
  KernelCheck();
  PlotPoint(k, draw_x, draw_y, draw_z, colour);

  // Shift the trail and record this position at its head.
  KernelCheck();
  for (int t = 4; t >= 2; --t) {
    KernelCheck();
    tr[t] = tr[t - 1];
    KernelCheck();
    ta[t] = ta[t - 1];
    KernelCheck();
    th[t] = th[t - 1];
    tx[t] = tx[t - 1];
    ty[t] = ty[t - 1];
  }
  KernelCheck();
  tr[1] = k.Radius[s];
  KernelCheck();
  ta[1] = k.Angle[s];
  KernelCheck();
  th[1] = k.Height[s];
  tx[1] = draw_x;
  ty[1] = draw_y;

  // Radius, with the bounce that turns every point and swaps the ramp.
  KernelCheck();
  k.Radius[s] =
      static_cast<float>(static_cast<double>(k.Radius[s]) + static_cast<double>(k.RadiusStep[s]));
  KernelCheck();
  if (std::fabs(static_cast<double>(k.Radius[s])) > 20) {
    KernelCheck();
    k.Radius[s] = static_cast<float>(Sgn(k.Radius[s]) * 20);
    KernelCheck();
    const int n = static_cast<int>(k.PointCount);
    for (int j = 1; j <= n; ++j) {
      KernelCheck();
      k.RadiusStep[j] = -k.RadiusStep[j];
    }
    KernelCheck();
    SwapRamp(k);
  }

  // Angle.
  KernelCheck();
  k.Angle[s] =
      static_cast<float>(static_cast<double>(k.Angle[s]) + static_cast<double>(k.PiValue) / 90);

  // Height, with a bounce for this point alone.
  KernelCheck();
  k.Height[s] =
      static_cast<float>(static_cast<double>(k.Height[s]) + static_cast<double>(k.HeightStep[s]));
  KernelCheck();
  if (std::fabs(static_cast<double>(k.Height[s])) > 30) {
    KernelCheck();
    k.Height[s] = static_cast<float>(Sgn(k.Height[s]) * 30);
    KernelCheck();
    k.HeightStep[s] = -k.HeightStep[s];
  }
}

}  // namespace

void KernelStart(BareKernel& k, int count) {
  k = BareKernel{};
  k.PointCount = static_cast<float>(count);
  k.PiValue = 3.1415f;
  const double pc = k.PointCount;
  for (int i = 1; i <= count; ++i) {
    const double id = i;
    const double half = pc / 2;
    const double ramp = half - std::fabs(id - half);
    KernelCheck();
    k.RadiusStep[i] = static_cast<float>(ramp * static_cast<double>(0.0005f));
    KernelCheck();
    k.HeightStep[i] = 0.02f;
    KernelCheck();
    k.Radius[i] = static_cast<float>(ramp / 5);
    KernelCheck();
    k.Angle[i] = static_cast<float>((id - pc * 2) * 14 * static_cast<double>(k.PiValue) / 180);
    KernelCheck();
    k.Height[i] = static_cast<float>((id - std::floor(pc / 2)) / 3 + (-10));
  }
  LoadRamp(k, false);
  k.PaletteState = 1;
}

void KernelFrame(BareKernel& k) {
  KernelCheck();
  k.FrameCount = static_cast<float>(static_cast<double>(k.FrameCount) + 1);
  KernelCheck();
  for (int s = static_cast<int>(k.PointCount); s >= 1; --s) PointStep(k, s);
}

}  // namespace spiral::bench
