// The animation's own work through the real services: whole frames, single
// point steps and dots.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

namespace spiral::bench {
namespace {

constexpr int kPoints = 400;
constexpr int kWarmFrames = 50;  // past the burst of bounces after the layout

void BM_Frame400(benchmark::State& state) {
  StartedSpiral s = StartSpiral("400");
  for (int i = 0; i < kWarmFrames; ++i) s.app->Frame();
  for (auto _ : state) {
    s.app->Frame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel("point steps");
}
BENCHMARK(BM_Frame400);

void BM_PointStep(benchmark::State& state) {
  StartedSpiral s = StartSpiral("400");
  for (int i = 0; i < kWarmFrames; ++i) s.app->Frame();
  int slot = kPoints;
  for (auto _ : state) {
    s.app->PointStep(slot);
    slot = slot == 1 ? kPoints : slot - 1;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointStep);

// A dot of radius 2 well inside the screen: drawn in attribute 9
// (argument 0), or wiped in attribute 0 (argument 1).
void BM_PlotPoint(benchmark::State& state) {
  StartedSpiral s = StartSpiral("400");
  const bool wipe = state.range(0) != 0;
  float x = 7.25f, y = 3.5f, z = -12.0f;
  const float colour = wipe ? 0.0f : 9.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(z);
    s.app->PlotPoint(x, y, z, colour);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(wipe ? "wipe" : "dot");
}
BENCHMARK(BM_PlotPoint)->Arg(0)->Arg(1);

}  // namespace
}  // namespace spiral::bench
