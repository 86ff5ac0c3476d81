// The frame loop and the bare kernel as compiled for each code level the
// machine runs: every level draws the same screens, bit for bit, as the
// baseline; and the program equals the separately written kernel.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/spiral.h"
#include "bench/kernel/bare_kernel.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::Rig;

std::vector<CodeLevel> RunnableLevels() {
  std::vector<CodeLevel> levels;
  for (int l = 0; l < kCodeLevels; ++l)
    if (CodeLevelRunnable(static_cast<CodeLevel>(l))) levels.push_back(static_cast<CodeLevel>(l));
  return levels;
}

std::string LevelName(const ::testing::TestParamInfo<CodeLevel>& info) {
  std::string name = CodeLevelName(info.param);
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out;
}

// A program started with a count, at one code level.
struct LevelRun {
  explicit LevelRun(const std::string& count, CodeLevel level)
      : app(std::make_unique<Spiral>(rig.rt, SpiralOptions{}, level)) {
    rig.TypeText(count + "\n");
    app->StartUp();
  }
  Rig rig;
  std::unique_ptr<Spiral> app;
};

// Empty if the two runs hold the same pixels, palette and program state.
std::string Difference(const LevelRun& a, const LevelRun& b) {
  if (std::memcmp(a.rig.rt.screen.Pixels(), b.rig.rt.screen.Pixels(),
                  kScreenWidth * kScreenHeight) != 0)
    return "pixels";
  if (a.rig.rt.screen.CurrentPalette() != b.rig.rt.screen.CurrentPalette()) return "palette";
  const Spiral& x = *a.app;
  const Spiral& y = *b.app;
  auto same = [](const auto& p, const auto& q) { return std::memcmp(&p, &q, sizeof p) == 0; };
  if (!same(x.Radius, y.Radius) || !same(x.Angle, y.Angle) || !same(x.Height, y.Height) ||
      !same(x.RadiusStep, y.RadiusStep) || !same(x.HeightStep, y.HeightStep))
    return "point arrays";
  if (!same(x.TrailRadius, y.TrailRadius) || !same(x.TrailAngle, y.TrailAngle) ||
      !same(x.TrailHeight, y.TrailHeight))
    return "trail arrays";
  const float xs[] = {x.PointTally, x.FrameCount, x.PaletteState, x.I,     x.K,     x.WipeX,
                      x.WipeY,      x.WipeZ,      x.DrawX,        x.DrawY, x.DrawZ, x.DrawColour};
  const float ys[] = {y.PointTally, y.FrameCount, y.PaletteState, y.I,     y.K,     y.WipeX,
                      y.WipeY,      y.WipeZ,      y.DrawX,        y.DrawY, y.DrawZ, y.DrawColour};
  if (!same(xs, ys)) return "scalars";
  return {};
}

class CodeLevelTest : public ::testing::TestWithParam<CodeLevel> {};

TEST_P(CodeLevelTest, DrawsTheSameScreensAsTheBaseline) {
  const CodeLevel level = GetParam();
  if (level == CodeLevel::kBaseline) GTEST_SKIP() << "the baseline itself";
  struct Case {
    const char* count;
    int frames;
    bool bounces;  // whether its radii reach the limit in that time
  } cases[] = {{"400", 3000, true},
               {"123", 4000, true},
               {"7", 4000, false},
               {"1", 4000, false},
               {"10.5", 4000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    LevelRun base(c.count, CodeLevel::kBaseline), other(c.count, level);
    ASSERT_EQ(base.app->code_level(), CodeLevel::kBaseline);
    ASSERT_EQ(other.app->code_level(), level);
    for (int frame = 1; frame <= c.frames; ++frame) {
      base.app->Frame();
      other.app->Frame();
      if (frame % 250 == 0 || frame <= 4) {
        ASSERT_EQ(Difference(base, other), "") << frame;
      }
    }
    EXPECT_EQ(base.app->ramp_swaps() > 0, c.bounces);
    EXPECT_EQ(base.app->ramp_swaps(), other.app->ramp_swaps());
  }
}

// The strongest whole-frame check there is: the program against the bare
// kernel of the benchmarks, written apart from it, over 2500 frames of 400
// points (pixels, palette, point arrays and counters bit for bit), in
// every variant of the kernel's checks and sines.
TEST_P(CodeLevelTest, ProgramEqualsTheBareKernel) {
  using bench::KernelChecks;
  for (KernelChecks checks :
       {KernelChecks::kEveryStatement, KernelChecks::kEveryStep, KernelChecks::kNone}) {
    for (bool reuse : {false, true}) {
      const bench::KernelVariant variant{checks, reuse};
      LevelRun run("400", GetParam());
      EXPECT_EQ(bench::CompareKernelWithProgram(*run.app, run.rig.rt.screen, variant), "")
          << bench::KernelVariantName(variant);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runnable, CodeLevelTest, ::testing::ValuesIn(RunnableLevels()), LevelName);

TEST(CodeLevels, BestIsRunnableAndNamed) {
  const CodeLevel best = BestCodeLevel();
  EXPECT_TRUE(CodeLevelRunnable(best));
  EXPECT_TRUE(CodeLevelRunnable(CodeLevel::kBaseline));
  for (int l = static_cast<int>(best) + 1; l < kCodeLevels; ++l)
    EXPECT_FALSE(CodeLevelRunnable(static_cast<CodeLevel>(l)));
  EXPECT_STREQ(CodeLevelName(CodeLevel::kBaseline), "x86-64");
  EXPECT_STREQ(CodeLevelName(CodeLevel::kV3), "x86-64-v3");
  // A program asked for a level the machine cannot run takes the best.
  Rig rig;
  for (int l = 0; l < kCodeLevels; ++l) {
    const CodeLevel asked = static_cast<CodeLevel>(l);
    Spiral app(rig.rt, SpiralOptions{}, asked);
    EXPECT_EQ(app.code_level(), CodeLevelRunnable(asked) ? asked : best);
  }
}

}  // namespace
}  // namespace spiral
