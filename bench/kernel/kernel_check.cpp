// The bare kernel's start-up and ramps, and its check against the program.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "app/spiral.h"
#include "bench/kernel/bare_kernel.h"
#include "services/screen.h"
#include "services/sincos.h"

namespace spiral::bench {

// Prepares a bare kernel and proves it against the program. KernelStart resets the state, chooses
// the frame function for a code level and variant, lays out the points and loads the cool ramp;
// only then may KernelFrame be called, since it goes through the pointer set there.
// CompareKernelWithProgram steps program and kernel in turn and hands both to KernelDifference at
// each checkpoint. The ramp loader also serves the frame code, which calls it at each ramp swap.
template <>
KernelFrameFn KernelFrameAtLevel<CodeLevel::kBaseline>(KernelVariant);
template <>
void KernelSinCosAtLevel<CodeLevel::kBaseline>(const float*, double*, double*, int);
#ifdef SPIRAL_CODE_LEVELS
// The specializations must be declared before the selectors below name them. Without
// SPIRAL_CODE_LEVELS just the baseline exists, and both selectors send every level to it.
template <>
KernelFrameFn KernelFrameAtLevel<CodeLevel::kV2>(KernelVariant);
template <>
KernelFrameFn KernelFrameAtLevel<CodeLevel::kV3>(KernelVariant);
template <>
void KernelSinCosAtLevel<CodeLevel::kV2>(const float*, double*, double*, int);
template <>
void KernelSinCosAtLevel<CodeLevel::kV3>(const float*, double*, double*, int);
#endif

// Does not test whether the machine runs the level, so the caller must pass a runnable one.
SinCosBatchFn KernelSinCosFor(CodeLevel level) {
  switch (level) {
#ifdef SPIRAL_CODE_LEVELS
    case CodeLevel::kV3:
      return KernelSinCosAtLevel<CodeLevel::kV3>;
    case CodeLevel::kV2:
      return KernelSinCosAtLevel<CodeLevel::kV2>;
#endif
    default:
      return KernelSinCosAtLevel<CodeLevel::kBaseline>;
  }
}

namespace {

KernelFrameFn FrameFor(CodeLevel level, KernelVariant variant) {
  switch (level) {
#ifdef SPIRAL_CODE_LEVELS
    case CodeLevel::kV3:
      return KernelFrameAtLevel<CodeLevel::kV3>(variant);
    case CodeLevel::kV2:
      return KernelFrameAtLevel<CodeLevel::kV2>(variant);
#endif
    default:
      return KernelFrameAtLevel<CodeLevel::kBaseline>(variant);
  }
}

// Compares bits, not values: +0 and -0 differ, while a NaN equals an identical NaN. The whole
// array counts, index 0 and slots above the point count included.
template <size_t N>
bool SameBits(const float (&a)[N], const float (&b)[N]) {
  return std::memcmp(a, b, sizeof a) == 0;
}

template <size_t N, size_t M>
bool SameBits(const float (&a)[N][M], const float (&b)[N][M]) {
  return std::memcmp(a, b, sizeof a) == 0;
}

bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

std::string KernelVariantName(KernelVariant variant) {
  std::string name = variant.checks == KernelChecks::kEveryStatement ? "every statement"
                     : variant.checks == KernelChecks::kEveryStep    ? "every step"
                                                                     : "no checks";
  return variant.reuse ? name + " + reuse" : name;
}

// Has external linkage because the frame code calls it too. Entry 0 is left as it was.
void KernelLoadRamp(BareKernel& k, bool warm) {
  const bool checks = k.variant.checks != KernelChecks::kNone;
  for (int c = 1; c <= 15; ++c) {
    if (checks) KernelCheck();
    // Whole numbers throughout, so integer arithmetic gives the same value.
    const uint32_t v = warm ? c * 1024 + 62 : c * 4 + c * 1024 + 4063232;
    // Each component is six bits of v, starting at bits 0, 8 and 16. For c = 15 the cool ramp
    // gives 60, 60, 62 and the warm one 62, 60, 0; c * 4 stays below 64, so nothing carries into
    // the next component.
    k.palette[c] = Rgb6{static_cast<uint8_t>(v & 0x3F), static_cast<uint8_t>((v >> 8) & 0x3F),
                        static_cast<uint8_t>((v >> 16) & 0x3F)};
  }
}

void KernelStart(BareKernel& k, int count, std::optional<CodeLevel> level, KernelVariant variant) {
  k = BareKernel{};
  // An absent or unrunnable level falls back silently; callers that need an exact one must look at
  // k.level afterwards.
  k.level = level && CodeLevelRunnable(*level) ? *level : BestCodeLevel();
  k.variant = variant;
  k.frame = FrameFor(k.level, variant);
  // Zeroed rows would pair the bits of +0 with a cosine of 0, and a slot at that angle would reuse
  // it; filling in the real pair keeps every early match correct.
  double sin0 = 0, cos0 = 0;
  SinCos(0.0f, &sin0, &cos0);
  for (unsigned row = 0; row < BareKernel::kMemoRows; ++row) {
    std::fill(std::begin(k.memo_bits[row]), std::end(k.memo_bits[row]), 0u);
    std::fill(std::begin(k.memo_sin[row]), std::end(k.memo_sin[row]), sin0);
    std::fill(std::begin(k.memo_cos[row]), std::end(k.memo_cos[row]), cos0);
  }
  k.PointCount = static_cast<float>(count);
  k.PiValue = 3.1415f;
  const double pc = k.PointCount;
  for (int i = 1; i <= count; ++i) {
    k.I = static_cast<float>(i);
    const double id = i;
    const double half = pc / 2;
    // A tent over the slots: with 400 points it is 1 at slot 1, 200 at slot 200 and 0 at slot 400.
    const double ramp = half - std::fabs(id - half);
    KernelCheck();
    k.RadiusStep[i] = static_cast<float>(ramp * static_cast<double>(0.0005f));
    KernelCheck();
    k.HeightStep[i] = 0.02f;
    KernelCheck();
    // Slot 200 of 400 starts at radius 40, beyond the frame's limit of 20, so the first frame
    // already bounces.
    k.Radius[i] = static_cast<float>(ramp / 5);
    KernelCheck();
    // Neighbouring slots lie 14 degrees apart, seven of the frame's 2-degree steps, which is what
    // lets the memo find repeated angles.
    k.Angle[i] = static_cast<float>((id - pc * 2) * 14 * static_cast<double>(k.PiValue) / 180);
    KernelCheck();
    k.Height[i] = static_cast<float>((id - std::floor(pc / 2)) / 3 + (-10));
  }
  KernelLoadRamp(k, false);
  // Must match the ramp just loaded: the frame's swap reads 1 as cool and loads the warm one next.
  k.PaletteState = 1;
}

// Pixels come first, so a drawing error is reported by position even when the point model differs
// too. The kernel's own dots and memo have no counterpart here and are not compared.
std::string KernelDifference(const Spiral& app, const Screen& screen, const BareKernel& k) {
  const uint8_t* pixels = screen.Pixels();
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    if (pixels[i] != k.pixels[i]) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "pixel (%d, %d): program %d, kernel %d", i % kScreenWidth,
                    i / kScreenWidth, pixels[i], k.pixels[i]);
      return buf;
    }
  }
  if (screen.CurrentPalette() != k.palette) return "palette";
  if (!SameBits(app.Radius, k.Radius)) return "Radius";
  if (!SameBits(app.Angle, k.Angle)) return "Angle";
  if (!SameBits(app.Height, k.Height)) return "Height";
  if (!SameBits(app.RadiusStep, k.RadiusStep)) return "RadiusStep";
  if (!SameBits(app.HeightStep, k.HeightStep)) return "HeightStep";
  if (!SameBits(app.TrailRadius, k.TrailRadius)) return "TrailRadius";
  if (!SameBits(app.TrailAngle, k.TrailAngle)) return "TrailAngle";
  if (!SameBits(app.TrailHeight, k.TrailHeight)) return "TrailHeight";
  if (!SameBits(app.PointTally, k.PointTally)) return "PointTally";
  if (!SameBits(app.FrameCount, k.FrameCount)) return "FrameCount";
  if (!SameBits(app.PaletteState, k.PaletteState)) return "PaletteState";
  if (!SameBits(app.PointCount, k.PointCount)) return "PointCount";
  if (!SameBits(app.PiValue, k.PiValue)) return "PiValue";
  const float program[] = {app.I,          app.K,     app.WipeX, app.WipeY, app.WipeZ,
                           app.WipeColour, app.DrawX, app.DrawY, app.DrawZ, app.DrawColour};
  const float kernel[] = {k.I,          k.K,     k.WipeX, k.WipeY, k.WipeZ,
                          k.WipeColour, k.DrawX, k.DrawY, k.DrawZ, k.DrawColour};
  if (!SameBits(program, kernel)) return "the working values (I, K, WipeX, ... DrawColour)";
  return {};
}

std::string CompareKernelWithProgram(Spiral& app, const Screen& screen, KernelVariant variant) {
  constexpr int kPoints = 400;
  if (app.PointCount != kPoints) return "the program was not started with 400 points";
  auto k = std::make_unique<BareKernel>();
  KernelStart(*k, kPoints, app.code_level(), variant);
  // Catches the fallback in KernelStart, which would otherwise compare two different levels.
  if (k->level != app.code_level()) return "the kernel cannot run at the program's code level";
  const int64_t swaps = app.ramp_swaps();
  int done = 0;
  // Counts are totals, not increments: going from 4 to 50 runs 46 more frames. Checkpoint 0
  // compares the start-up state, so the program must not have run a frame yet.
  for (int checkpoint : {0, 1, 4, 50, 1000, 2500}) {
    for (; done < checkpoint; ++done) {
      app.Frame();
      KernelFrame(*k);
    }
    std::string diff = KernelDifference(app, screen, *k);
    if (!diff.empty())
      return "kernel differs from the program after " + std::to_string(done) + " frames: " + diff;
  }
  // Without a swap, the bounce and warm ramp would have gone unchecked, so agreement alone is not
  // enough.
  if (app.ramp_swaps() == swaps) return "no ramp swap was compared";
  return {};
}

}  // namespace spiral::bench
