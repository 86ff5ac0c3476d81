// The cosines and sines of the animation's own angles: SinCos, as a frame
// takes them (all of a frame's at once, at the best code level) and one at
// a time, against the C library's sincos, which the program used before.
// Each frame of 400 angles advances them by PiValue / 90, as the steps do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/kernel/bare_kernel.h"
#include "platform/cpu/code_level.h"
#include "services/sincos.h"

namespace spiral::bench {
namespace {

constexpr int kPoints = 400;

struct Angles {
  float a[kPoints];
  double s[kPoints], c[kPoints];
  Angles() {
    const double pi_value = static_cast<double>(3.1415f);
    for (int i = 0; i < kPoints; ++i)
      a[i] = static_cast<float>((i + 1.0 - kPoints * 2.0) * 14 * pi_value / 180);
  }
  void Advance() {
    const double step = static_cast<double>(3.1415f) / 90;
    for (float& x : a) x = static_cast<float>(static_cast<double>(x) + step);
  }
};

void BM_SinCosFrame400(benchmark::State& state) {
  const CodeLevel level = BestCodeLevel();
  const SinCosBatchFn batch = KernelSinCosFor(level);
  Angles x;
  for (auto _ : state) {
    batch(x.a, x.s, x.c, kPoints);
    benchmark::DoNotOptimize(x.s);
    benchmark::DoNotOptimize(x.c);
    x.Advance();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel(std::string("angles at ") + CodeLevelName(level));
}
BENCHMARK(BM_SinCosFrame400);

void BM_SinCosOneByOne400(benchmark::State& state) {
  Angles x;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) SinCos(x.a[i], &x.s[i], &x.c[i]);
    benchmark::DoNotOptimize(x.s);
    benchmark::DoNotOptimize(x.c);
    x.Advance();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel("angles");
}
BENCHMARK(BM_SinCosOneByOne400);

void BM_LibrarySincos400(benchmark::State& state) {
  Angles x;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) ::sincos(x.a[i], &x.s[i], &x.c[i]);
    benchmark::DoNotOptimize(x.s);
    benchmark::DoNotOptimize(x.c);
    x.Advance();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel("angles");
}
BENCHMARK(BM_LibrarySincos400);

}  // namespace
}  // namespace spiral::bench
