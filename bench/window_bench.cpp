// What a window present costs the window thread: the frame turned into
// colours at the window's scale, straight into a texture-sized buffer; and
// a page's present, the frame into canvas bytes (scale 1, RGBA).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "platform/frame/frame_scale.h"

namespace spiral::bench {
namespace {

// Argument: the scale. At 2 that is the 1280 x 960 picture of a 640 x 480
// screen on a desktop of 1920 x 1080 or more. The output is page-aligned,
// as a window's shared buffer is: where a heap block happens to start
// otherwise changes the time by up to two times from one run to the next.
void BM_ExpandFrameScaled(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  StartedSpiral s = StartSpiral("400");
  for (int i = 0; i < 50; ++i) s.app->Frame();
  const Screen& screen = s.rig->rt.screen;
  const int pitch = kScreenWidth * scale * 4;
  const size_t bytes = static_cast<size_t>(pitch) * kScreenHeight * scale;
  const std::unique_ptr<void, decltype(&std::free)> out(std::aligned_alloc(4096, bytes),
                                                        &std::free);
  if (!out) {
    state.SkipWithError("no memory for the picture");
    return;
  }
  for (auto _ : state) {
    const FrameView frame = screen.View();
    ExpandFrameScaled(frame, ArgbColours(*frame.palette), out.get(), pitch, scale);
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
  state.SetLabel(std::string("screen pixels at ") + CodeLevelName(BestCodeLevel()));
}
BENCHMARK(BM_ExpandFrameScaled)->Arg(1)->Arg(2)->Arg(3);

}  // namespace
}  // namespace spiral::bench
