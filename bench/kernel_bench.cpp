// The bare kernel timed, once it has been shown to do exactly the
// program's work: same pixels, same palette, same point arrays.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_failures.h"
#include "bench/bench_support.h"
#include "bench/kernel/bare_kernel.h"

namespace spiral::bench {
namespace {

constexpr int kPoints = 400;
constexpr int kWarmFrames = 50;

void BM_BareKernel400(benchmark::State& state) {
  static const std::string mismatch = [] {
    StartedSpiral real = StartSpiral("400");
    return CompareKernelWithProgram(*real.app, real.rig->rt.screen);
  }();
  if (!mismatch.empty()) {
    NoteBenchFailure();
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
  state.SetLabel(std::string("point steps at ") + CodeLevelName(k->level) +
                 "; equal to the program over 2500 frames");
}
BENCHMARK(BM_BareKernel400);

}  // namespace
}  // namespace spiral::bench
