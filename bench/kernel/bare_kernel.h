// A bare version of the animation's per-frame work, the yardstick for the
// program's own speed: the same arithmetic on the same singles, in the same
// order, but with the state in plain arrays, the dots stamped straight into
// an attribute buffer and no services in between. It is written apart from
// the program and its results are bit-identical to the program's, which
// CompareKernelWithProgram checks (before every timing, and in the tests).
//
// It comes in variants (KernelVariant): an event check before every
// statement step, one where each point step begins, or none at all (the
// floor no program that checks can go below by checking less); and the
// frame's cosines and sines all taken afresh, or reused where an angle is
// one a slot had before. The variants differ in speed only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cpu/code_level.h"
#include "platform/frame/frame.h"

namespace spiral {
class Spiral;
class Screen;
}  // namespace spiral

namespace spiral::bench {

// The activity word the bare kernel's event checks look at, read and
// written only by the compiler's atomic builtins. Nothing ever sets it during a benchmark, so
// every check takes its fast path.
extern uint32_t g_kernel_activity;
// Where a check goes when the word is set; kept out of line, in a file of
// its own, as the program's slow path is.
[[gnu::noinline]] void KernelCheckSlow();

// The check, as the program's Events::EventCheck: each code level's frame
// names a type of its own file as `Unit`, which makes its copy local to it,
// and the load is the compiler's builtin, which leaves no library function
// behind in an unoptimised build.
template <class Unit = void>
inline void KernelCheck() {
  if (__atomic_load_n(&g_kernel_activity, __ATOMIC_RELAXED) != 0) [[unlikely]]
    KernelCheckSlow();
}

enum class KernelChecks : uint8_t {
  kEveryStatement,  // before every statement step
  kEveryStep,       // where each point step begins, and around the frame and the ramp swap
  kNone,            // none: the floor
};

struct KernelVariant {
  KernelChecks checks = KernelChecks::kEveryStatement;
  // Reuse a cosine and sine where a slot's angle is, bit for bit, the one
  // the slot above had seven frames earlier.
  bool reuse = false;
};

// "every statement", "every step" or "no checks", with " + reuse".
std::string KernelVariantName(KernelVariant variant);

struct BareKernel {
  static constexpr int kMaxPoints = 400;
  static constexpr int kTrail = 4;

  float PointCount = 0, PiValue = 0, FrameCount = 0, PointTally = 0, PaletteState = 0;
  // The working values every statement stores, as the program's globals:
  // the loop variables and the wipe's and the new dot's position and colour.
  float I = 0, K = 0;
  float WipeX = 0, WipeY = 0, WipeZ = 0, WipeColour = 0;
  float DrawX = 0, DrawY = 0, DrawZ = 0, DrawColour = 0;
  // Slots 1..400, trail positions 1..4; index 0 unused, as in the program.
  float Radius[kMaxPoints + 1] = {}, Angle[kMaxPoints + 1] = {}, Height[kMaxPoints + 1] = {};
  float RadiusStep[kMaxPoints + 1] = {}, HeightStep[kMaxPoints + 1] = {};
  float TrailRadius[kMaxPoints + 1][kTrail + 1] = {};
  float TrailAngle[kMaxPoints + 1][kTrail + 1] = {};
  float TrailHeight[kMaxPoints + 1][kTrail + 1] = {};
  // Each slot's last four dots, oldest at `next`: the x and y they were
  // drawn from, and the buffer offset of the centre of a dot stamped whole
  // (kWhole marks none: wipe it in full; kOff: it was not drawn).
  static constexpr int32_t kWhole = -1, kOff = -2;
  struct Dot {
    float x = 0, y = 0;
    int32_t at = kWhole, r = 0;
  };
  Dot dots[kMaxPoints + 1][kTrail] = {};
  uint8_t next[kMaxPoints + 1] = {};
  Palette palette = {};
  uint8_t pixels[kScreenWidth * kScreenHeight] = {};
  // The last eight frames' angle bits by slot and their cosines and sines,
  // a row a frame, the frame `memo_frames` counts in row memo_frames % 8;
  // every entry a matching pair from the start (those of +0). Index 401,
  // above the highest slot, is never written.
  static constexpr unsigned kMemoRows = 8;
  uint32_t memo_bits[kMemoRows][kMaxPoints + 2] = {};
  double memo_sin[kMemoRows][kMaxPoints + 2] = {}, memo_cos[kMemoRows][kMaxPoints + 2] = {};
  unsigned memo_frames = 0;
  int64_t sines_taken = 0, sines_reused = 0;
  // The frame's code, for the code level and variant chosen at KernelStart.
  void (*frame)(BareKernel&) = nullptr;
  CodeLevel level = CodeLevel::kBaseline;
  KernelVariant variant;
};

using KernelFrameFn = void (*)(BareKernel&);
// The frame of a variant at one code level (bench/kernel/kernel_frame.cpp).
template <CodeLevel L>
KernelFrameFn KernelFrameAtLevel(KernelVariant variant);
// SinCosBatch as the frame at that level runs it, for the benchmarks.
template <CodeLevel L>
void KernelSinCosAtLevel(const float* x, double* sin_out, double* cos_out, int n);
using SinCosBatchFn = void (*)(const float* x, double* sin_out, double* cos_out, int n);
SinCosBatchFn KernelSinCosFor(CodeLevel level);

// The state right after start-up with a whole count of 0..400 typed: the
// layout done, the cool ramp loaded, a cleared screen. The frames run at the
// level given if the machine runs it, else at the best it runs.
void KernelStart(BareKernel& k, int count, std::optional<CodeLevel> level = std::nullopt,
                 KernelVariant variant = {});
// One frame: the frame counter and a point step for every slot, highest
// first.
inline void KernelFrame(BareKernel& k) {
  k.frame(k);
}

// Empty if the kernel's pixels, palette and point model equal the
// program's bit for bit, else what differs first.
std::string KernelDifference(const Spiral& app, const Screen& screen, const BareKernel& k);

// Runs a program started with 400 points and a kernel side by side for 2500
// frames, comparing them after start-up and after several frame counts: the
// first frames hold the burst of bounces from the layout, the later ones
// the regular bounces of the breathing cloud. The kernel runs at the
// program's code level. Empty if they agree, else what differs and when.
std::string CompareKernelWithProgram(Spiral& app, const Screen& screen, KernelVariant variant = {});

}  // namespace spiral::bench
