// The services the animation leans on: circles, the event check, the
// conversion of the attribute screen for a present, the rate text and the
// reading of the typed count.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "services/number_reader.h"
#include "services/picture.h"

namespace spiral::bench {
namespace {

// Circles of the dot radii 0..4, centred well inside the screen.
void BM_DrawCircle(benchmark::State& state) {
  auto rig = std::make_unique<Rig>();
  rig->EnterProgramScreen();
  const float radius = static_cast<float>(state.range(0));
  float wx = 37, wy = -52;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wx);
    benchmark::DoNotOptimize(wy);
    rig->rt.screen.DrawCircle(wx, wy, radius, 11);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawCircle)->DenseRange(0, 4);

// A radius-4 circle two pixels from the left edge: part of it is clipped.
void BM_DrawCircleClipped(benchmark::State& state) {
  auto rig = std::make_unique<Rig>();
  rig->EnterProgramScreen();
  float wx = -318, wy = 100;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wx);
    benchmark::DoNotOptimize(wy);
    rig->rt.screen.DrawCircle(wx, wy, 4, 11);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawCircleClipped);

// An event check, with nothing to collect.
void BM_EventCheckFast(benchmark::State& state) {
  auto rig = std::make_unique<Rig>();
  Events& events = rig->rt.events;
  events.EventCheck();
  for (auto _ : state) {
    events.EventCheck();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventCheckFast);

// Rate figures as they come: a slow machine's and a fast one's frames and
// points a second (the last one in the wider "%" form).
constexpr std::array<float, 4> kRates = {5.25f, 19081.5f, 2431.77f, 144312432.0f};

void BM_PrintPicture(benchmark::State& state) {
  auto rig = std::make_unique<Rig>();
  rig->EnterProgramScreen();
  Screen& screen = rig->rt.screen;
  size_t i = 0;
  for (auto _ : state) {
    screen.LocateCursor(1, 5);
    screen.PrintPicture(kRates[i]);
    i = (i + 1) % kRates.size();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintPicture);

void BM_FormatPicture(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatPicture(kRates[i]));
    i = (i + 1) % kRates.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatPicture);

void BM_ReadNumber(benchmark::State& state) {
  constexpr std::array<std::string_view, 3> kLines = {"400", "  12.5e1", "&H1F"};
  size_t i = 0;
  for (auto _ : state) {
    std::string_view line = kLines[i];
    benchmark::DoNotOptimize(line);
    benchmark::DoNotOptimize(ReadNumber(line));
    i = (i + 1) % kLines.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadNumber);

}  // namespace
}  // namespace spiral::bench
