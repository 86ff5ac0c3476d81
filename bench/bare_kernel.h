// A bare version of the animation's per-frame work, the yardstick for the
// program's own speed: the same arithmetic on the same singles, in the same
// order, with the same event check before every statement step, but with
// the state in plain arrays, the dots stamped straight into an attribute
// buffer and no services in between. Its results are bit-identical to the
// program's, which the benchmark checks before timing it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/frame.h"

namespace spiral::bench {

// The activity word the bare kernel's event checks look at. Nothing ever
// sets it during a benchmark, so every check takes its fast path.
extern std::atomic<uint32_t> g_kernel_activity;
// Where a check goes when the word is set; kept out of line, in a file of
// its own, as the program's slow path is.
[[gnu::noinline]] void KernelCheckSlow();

inline void KernelCheck() {
  if (g_kernel_activity.load(std::memory_order_relaxed) != 0) [[unlikely]]
    KernelCheckSlow();
}

struct BareKernel {
  static constexpr int kMaxPoints = 400;
  static constexpr int kTrail = 4;

  float PointCount = 0, PiValue = 0, FrameCount = 0, PointTally = 0, PaletteState = 0;
  // Slots 1..400, trail positions 1..4; index 0 unused, as in the program.
  float Radius[kMaxPoints + 1] = {}, Angle[kMaxPoints + 1] = {}, Height[kMaxPoints + 1] = {};
  float RadiusStep[kMaxPoints + 1] = {}, HeightStep[kMaxPoints + 1] = {};
  float TrailRadius[kMaxPoints + 1][kTrail + 1] = {};
  float TrailAngle[kMaxPoints + 1][kTrail + 1] = {};
  float TrailHeight[kMaxPoints + 1][kTrail + 1] = {};
  // The screen x and y each trail position was drawn at, shifted along with
  // the trail: the wipe reuses them instead of computing cos and sin again.
  float TrailDrawX[kMaxPoints + 1][kTrail + 1] = {};
  float TrailDrawY[kMaxPoints + 1][kTrail + 1] = {};
  Palette palette = {};
  uint8_t pixels[kScreenWidth * kScreenHeight] = {};
};

// The state right after start-up with a whole count of 0..400 typed: the
// layout done, the cool ramp loaded, a cleared screen.
void KernelStart(BareKernel& k, int count);
// One frame: the frame counter and a point step for every slot, highest
// first.
void KernelFrame(BareKernel& k);

}  // namespace spiral::bench
