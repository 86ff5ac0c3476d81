// A long run of 400 points, where the frame's cosines and sines are mostly
// reused along the merged trajectories of the angles: the program and the
// bare kernel that reuses them draw, to the last bit, what the kernel that
// takes every one afresh draws.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "app/spiral.h"
#include "bench/kernel/bare_kernel.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using bench::BareKernel;
using bench::KernelChecks;

// Empty if two kernels hold the same pixels, palette and point model.
std::string KernelsDiffer(const BareKernel& a, const BareKernel& b) {
  if (std::memcmp(a.pixels, b.pixels, sizeof a.pixels) != 0) return "pixels";
  if (a.palette != b.palette) return "palette";
  auto same = [](const auto& p, const auto& q) { return std::memcmp(&p, &q, sizeof p) == 0; };
  if (!same(a.Radius, b.Radius) || !same(a.Angle, b.Angle) || !same(a.Height, b.Height) ||
      !same(a.RadiusStep, b.RadiusStep) || !same(a.HeightStep, b.HeightStep) ||
      !same(a.TrailRadius, b.TrailRadius) || !same(a.TrailAngle, b.TrailAngle) ||
      !same(a.TrailHeight, b.TrailHeight))
    return "point arrays";
  if (!same(a.PointTally, b.PointTally) || !same(a.FrameCount, b.FrameCount) ||
      !same(a.PaletteState, b.PaletteState))
    return "counters";
  return {};
}

double ReusedFraction(int64_t reused, int64_t taken) {
  return static_cast<double>(reused) / static_cast<double>(reused + taken);
}

TEST(LongRun, ReusedSinesDrawWhatFreshOnesDrawOverAMillionFrames) {
  testing::Rig rig;
  auto app = std::make_unique<Spiral>(rig.rt);
  rig.TypeText("400\n");
  app->StartUp();
  auto fresh = std::make_unique<BareKernel>();
  auto reusing = std::make_unique<BareKernel>();
  bench::KernelStart(*fresh, 400, app->code_level(), {KernelChecks::kNone, false});
  bench::KernelStart(*reusing, 400, app->code_level(), {KernelChecks::kNone, true});

  int64_t done = 0;
  for (int64_t checkpoint : {2500, 40000, 100000, 400000, 1000000}) {
    const int64_t frames = checkpoint - done;
    // The three runs are independent: one thread each.
    std::thread kernel_fresh([&] {
      for (int64_t f = 0; f < frames; ++f) bench::KernelFrame(*fresh);
    });
    std::thread kernel_reusing([&] {
      for (int64_t f = 0; f < frames; ++f) bench::KernelFrame(*reusing);
    });
    for (int64_t f = 0; f < frames; ++f) app->Frame();
    kernel_fresh.join();
    kernel_reusing.join();
    done = checkpoint;
    ASSERT_EQ(bench::KernelDifference(*app, rig.rt.screen, *fresh), "") << "after " << done;
    ASSERT_EQ(KernelsDiffer(*reusing, *fresh), "") << "after " << done;
  }
  EXPECT_EQ(fresh->sines_reused, 0);
  EXPECT_EQ(reusing->sines_reused, app->sines_reused());
  EXPECT_EQ(reusing->sines_taken, app->sines_taken());
  // Of the million frames' cosine and sine pairs, more than nine in ten
  // were reused (93 % on the machines measured so far; 99 % of the last
  // 100,000 frames').
  EXPECT_GT(ReusedFraction(app->sines_reused(), app->sines_taken()), 0.9);
}

}  // namespace
}  // namespace spiral
