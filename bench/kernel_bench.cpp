// The bare kernel timed, once it has been shown to do exactly the
// program's work: same pixels, same palette, same point arrays.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bench/bare_kernel.h"
#include "bench/bench_support.h"

namespace spiral::bench {
namespace {

constexpr int kPoints = 400;
constexpr int kWarmFrames = 50;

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

// Empty if the kernel's state equals the program's, else what differs.
std::string Difference(const Spiral& app, const Screen& screen, const BareKernel& k) {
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
  return {};
}

// Runs the program and the kernel side by side for 400 points and compares
// them after start-up and after several frame counts: the first frames hold
// the burst of bounces from the layout, the later ones the regular bounces
// of the breathing cloud.
std::string CheckAgainstProgram() {
  StartedSpiral real = StartSpiral("400");
  auto k = std::make_unique<BareKernel>();
  KernelStart(*k, kPoints);
  int done = 0;
  for (int checkpoint : {0, 1, 4, 50, 1000, 2500}) {
    for (; done < checkpoint; ++done) {
      real.app->Frame();
      KernelFrame(*k);
    }
    std::string diff = Difference(*real.app, real.rig->rt.screen, *k);
    if (!diff.empty())
      return "kernel differs from the program after " + std::to_string(done) + " frames: " + diff;
  }
  if (real.app->ramp_swaps() == 0) return "no ramp swap was compared";
  return {};
}

void BM_BareKernel400(benchmark::State& state) {
  static const std::string mismatch = CheckAgainstProgram();
  if (!mismatch.empty()) {
    state.SkipWithError(mismatch.c_str());
    return;
  }
  auto k = std::make_unique<BareKernel>();
  KernelStart(*k, kPoints);
  for (int i = 0; i < kWarmFrames; ++i) KernelFrame(*k);
  for (auto _ : state) {
    KernelFrame(*k);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(k->pixels);
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel("point steps; equal to the program over 2500 frames");
}
BENCHMARK(BM_BareKernel400);

}  // namespace
}  // namespace spiral::bench
