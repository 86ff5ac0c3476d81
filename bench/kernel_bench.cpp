// The bare kernel timed, once it has been shown to do exactly the
// program's work: same pixels, same palette, same point arrays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_failures.h"
#include "bench/bench_support.h"
#include "bench/kernel/bare_kernel.h"

namespace spiral::bench {
namespace {

constexpr int kPoints = 400;
constexpr int kWarmFrames = 50;

// Empty if every variant of the kernel, at the program's code level, does
// the program's work over 2500 frames; the check is made once.
const std::string& Mismatch() {
  static const std::string mismatch = [] {
    for (KernelChecks checks :
         {KernelChecks::kEveryStatement, KernelChecks::kEveryStep, KernelChecks::kNone}) {
      for (bool reuse : {false, true}) {
        StartedSpiral real = StartSpiral("400");
        std::string diff =
            CompareKernelWithProgram(*real.app, real.rig->rt.screen, {checks, reuse});
        if (!diff.empty()) return KernelVariantName({checks, reuse}) + ": " + diff;
      }
    }
    return std::string();
  }();
  return mismatch;
}

bool Checked(benchmark::State& state) {
  if (Mismatch().empty()) return true;
  NoteBenchFailure();
  state.SkipWithError(Mismatch().c_str());
  return false;
}

// One frame of 400 points, once the layout's first bounces are over.
void KernelFrames(benchmark::State& state, KernelVariant variant) {
  if (!Checked(state)) return;
  auto k = std::make_unique<BareKernel>();
  KernelStart(*k, kPoints, std::nullopt, variant);
  for (int i = 0; i < kWarmFrames; ++i) KernelFrame(*k);
  for (auto _ : state) {
    KernelFrame(*k);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(k->pixels);
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel(std::string("point steps at ") + CodeLevelName(k->level) + ", " +
                 KernelVariantName(variant) + "; equal to the program over 2500 frames");
}

// Start-up and a run of frames, as the program's own runs go: the reuse of
// cosines and sines grows with the frames.
void KernelRun(benchmark::State& state, KernelVariant variant) {
  if (!Checked(state)) return;
  const int64_t frames = state.range(0);
  auto k = std::make_unique<BareKernel>();
  CodeLevel level = CodeLevel::kBaseline;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    KernelStart(*k, kPoints, std::nullopt, variant);
    for (int64_t f = 0; f < frames; ++f) KernelFrame(*k);
    benchmark::DoNotOptimize(k->pixels);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    level = k->level;
  }
  state.SetItemsProcessed(state.iterations() * frames * kPoints);
  state.SetLabel(std::string("point steps at ") + CodeLevelName(level) + ", " +
                 KernelVariantName(variant) + ", start-up included");
}

// Today's yardstick: a check before every statement step.
void BM_BareKernel400(benchmark::State& state) {
  KernelFrames(state, {KernelChecks::kEveryStatement, false});
}
BENCHMARK(BM_BareKernel400);

// The floor of any program that makes event checks: none at all, every
// cosine and sine taken afresh.
void BM_NoCheckKernel400(benchmark::State& state) {
  KernelFrames(state, {KernelChecks::kNone, false});
}
BENCHMARK(BM_NoCheckKernel400);

void BM_BareKernelRun400(benchmark::State& state) {
  KernelRun(state, {KernelChecks::kEveryStatement, false});
}
BENCHMARK(BM_BareKernelRun400)
    ->Arg(40000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_NoCheckKernelRun400(benchmark::State& state) {
  KernelRun(state, {KernelChecks::kNone, false});
}
BENCHMARK(BM_NoCheckKernelRun400)
    ->Arg(40000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The floor of the program's own strategy: no checks at all, and the
// cosines and sines reused as the program reuses them. What the program
// gains over BM_NoCheckKernelRun400 can come only from checking less and
// from the reuse; this kernel has both in full, so its lead over that one
// is the most the program's can be.
void BM_ReuseKernelRun400(benchmark::State& state) {
  KernelRun(state, {KernelChecks::kNone, true});
}
BENCHMARK(BM_ReuseKernelRun400)
    ->Arg(40000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace spiral::bench
