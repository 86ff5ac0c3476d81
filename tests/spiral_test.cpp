// The animation: layout, point step, projection, ramps and rate display,
// checked against values worked out by hand from the rules of the program.
#include "app/spiral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "services/picture.h"
#include "services/sincos.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::Rig;
using testing::RowText;

float F(double v) {
  return static_cast<float>(v);
}
constexpr double kPiSingle = 3.1414999961853027;  // 3.1415 as a single

class SpiralTest : public ::testing::Test {
 protected:
  // Lays out count points as start-up does, without the prompt.
  void LayOutFor(float count) {
    app->PointCount = count;
    app->PiValue = 3.1415f;
    app->LayOut();
  }
  // Runs start-up with the count typed at the prompt.
  void StartWith(const std::string& typed) {
    rig.TypeText(typed + "\n");
    app->StartUp();
  }
  // From now on every event check takes the slow path and counts itself;
  // at check number `at` the timer falls due.
  void FireTimerAtCheck(long at) {
    checks = 0;
    rig.backend.on_service = [this, at] {
      if (++checks == at) rig.clock.Step(18);
      rig.backend.CallAttention();
    };
    rig.backend.CallAttention();
  }

  Rig rig;
  std::unique_ptr<Spiral> app = std::make_unique<Spiral>(rig.rt);
  long checks = 0;
};

TEST_F(SpiralTest, LayoutOfOnePoint) {
  LayOutFor(1);
  EXPECT_EQ(app->Radius[1], 0.0f);
  EXPECT_EQ(app->RadiusStep[1], 0.0f);
  EXPECT_EQ(app->HeightStep[1], 0.02f);
  EXPECT_EQ(app->Angle[1], F(-14 * kPiSingle / 180));
  EXPECT_EQ(app->Height[1], F(1.0 / 3 - 10));
  EXPECT_EQ(app->Radius[2], 0.0f) << "only slot 1 is laid out";
  EXPECT_EQ(app->Radius[0], 0.0f);
}

TEST_F(SpiralTest, LayoutOfSevenPoints) {
  LayOutFor(7);
  const double ramps[] = {0, 1, 2, 3, 3, 2, 1, 0};  // by slot, Half = 3.5
  for (int s = 1; s <= 7; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(app->Radius[s], F(ramps[s] / 5));
    EXPECT_EQ(app->RadiusStep[s], F(ramps[s] * 0.0005000000237487257));
    EXPECT_EQ(app->Height[s], F((s - 3) / 3.0 - 10));  // floor(7 / 2) = 3
    EXPECT_EQ(app->Angle[s], F((s - 14.0) * 14 * kPiSingle / 180));
    EXPECT_LT(app->Angle[s], 0.0f);
  }
}

TEST_F(SpiralTest, LayoutOfFourHundredPoints) {
  LayOutFor(400);
  EXPECT_EQ(app->Radius[200], 40.0f);
  EXPECT_EQ(app->RadiusStep[200], F(200 * 0.0005000000237487257));
  for (int s : {1, 399}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(app->Radius[s], F(1.0 / 5));
    EXPECT_EQ(app->RadiusStep[s], F(0.0005000000237487257));
  }
  EXPECT_EQ(app->Radius[400], 0.0f);
  EXPECT_EQ(app->RadiusStep[400], 0.0f);
  EXPECT_EQ(app->Height[1], F(-229.0 / 3));
  EXPECT_EQ(app->Height[400], F(170.0 / 3));
  for (int s = 1; s <= 400; ++s) {
    const double ramp = s <= 200 ? s : 400 - s;
    ASSERT_EQ(app->Radius[s], F(ramp / 5)) << s;
    // Radius = RadiusStep x 400 for every point at the start.
    ASSERT_NEAR(app->Radius[s], app->RadiusStep[s] * 400, 1e-5) << s;
  }
}

TEST_F(SpiralTest, LayoutIgnoresCountsOfZeroAndBelow) {
  for (float count : {0.0f, -5.0f, 0.5f}) {
    SCOPED_TRACE(count);
    LayOutFor(count);
    for (int s = 0; s <= Spiral::kMaxPoints; ++s) ASSERT_EQ(app->Height[s], 0.0f);
  }
}

TEST(SpiralCount, CountsBeyondTheArraysAreTakenAs400) {
  struct Case {
    float typed, used;
  } cases[] = {{400, 400}, {400.4f, 400.4f}, {400.5f, 400.5f}, {400.6f, 400},
               {401, 400}, {1e30f, 400},     {10.7f, 10.7f},   {-3, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Spiral::LimitCount(c.typed), c.used);
  }
}

// Which slots a frame steps: a stepped point's angle advances by pi / 90.
std::vector<int> StepsPerSlot(Spiral& app, int highest) {
  std::vector<float> before(app.Angle, app.Angle + Spiral::kMaxPoints + 1);
  app.Frame();
  std::vector<int> steps;
  for (int s = 1; s <= highest; ++s) {
    const double advance = app.Angle[s] - before[s];
    steps.push_back(static_cast<int>(std::lround(advance / (kPiSingle / 90))));
  }
  return steps;
}

TEST_F(SpiralTest, FractionalCountsVisitSlotsByRoundingHalvesToEven) {
  StartWith("10.5");
  EXPECT_EQ(app->PointCount, 10.5f);
  EXPECT_EQ(StepsPerSlot(*app, 11), (std::vector<int>{0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0}));
  EXPECT_NE(app->Height[9], 0.0f) << "the layout fills slots 1 to 10";
  EXPECT_EQ(app->Height[11], 0.0f);
}

TEST_F(SpiralTest, CountOfTenPointSevenStepsAnUnlaidSlot) {
  StartWith("10.7");
  EXPECT_EQ(StepsPerSlot(*app, 12), (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
  // Slot 11 held zeros: it was drawn on the axis and stays there.
  EXPECT_EQ(app->TrailRadius[11][1], 0.0f);
  EXPECT_EQ(app->Radius[11], 0.0f);
  EXPECT_EQ(app->TrailHeight[11][1], 0.0f);
}

TEST_F(SpiralTest, ProjectionOfKnownPoints) {
  struct Case {
    float x, y, z, sx, sy;
  } cases[] = {{0, 0, 0, 10, 10}, {20, 0, 0, 250, 10}, {0, 20, 0, 130, -170}, {0, 0, 30, 10, 280}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << "," << c.z);
    EXPECT_EQ(Spiral::ProjectX(c.x, c.y, c.z), c.sx);
    EXPECT_EQ(Spiral::ProjectY(c.x, c.y, c.z), c.sy);
  }
}

int CountPixels(const Screen& screen, uint8_t attribute) {
  int n = 0;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) n += screen.Pixels()[i] == attribute;
  return n;
}

TEST_F(SpiralTest, OriginDotIsRadiusTwoWeightNine) {
  ASSERT_TRUE(rig.rt.screen.EnterGraphicsMode());
  rig.rt.screen.SetWindow(-320, -240, 319, 239, true);
  app->PlotPoint(0, 0, 0, 7);
  EXPECT_EQ(app->PointTally, 9.0f);
  EXPECT_EQ(CountPixels(rig.rt.screen, 7), 12);
  EXPECT_EQ(rig.rt.screen.PixelAt(330, 227), 7);  // (0, -2) from the centre (330, 229)
  EXPECT_EQ(rig.rt.screen.PixelAt(330, 229), 0);
  // A wipe counts exactly like a dot.
  app->PlotPoint(0, 0, 0, 0);
  EXPECT_EQ(app->PointTally, 18.0f);
  EXPECT_EQ(CountPixels(rig.rt.screen, 7), 0);
}

TEST_F(SpiralTest, DotSizeAndWeightFollowDepth) {
  ASSERT_TRUE(rig.rt.screen.EnterGraphicsMode());
  rig.rt.screen.SetWindow(-320, -240, 319, 239, true);
  struct Case {
    float y;
    float weight;
    int pixels;
  } cases[] = {{-25, 1, 1}, {-20, 1, 1},   {-10.5f, 1, 1}, {-10, 4, 4},     {-0.5f, 4, 4},
               {0, 9, 12},  {9.9f, 9, 12}, {10, 16, 16},   {19.9f, 16, 16}, {20, 25, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    rig.rt.screen.ClearScreen();
    app->PointTally = 0;
    app->PlotPoint(0, c.y, 0, 3);
    EXPECT_EQ(app->PointTally, c.weight);
    EXPECT_EQ(CountPixels(rig.rt.screen, 3), c.pixels);
  }
}

// The frame loop adds a dot's weight to the tally in single precision; the
// statement adds in double and rounds the sum to single. They must agree
// for every tally, above all where the weight is near or below the
// tally's last digit and the sum rounds (ties included): every single of
// the binades from 2^23 to 2^26 there, and random bit patterns elsewhere
// (negative, tiny, huge, infinite and NaN tallies among them).
TEST(SpiralTally, SingleAdditionOfAWeightIsTheStatementsSum) {
  auto statement = [](float tally, int radius) {
    const double r = radius;
    // Through memory, so that the compiler cannot narrow the double sum.
    volatile double sum = (r + 1) * (r + 1) + static_cast<double>(tally);
    return static_cast<float>(sum);
  };
  auto bits = [](float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
  };
  int64_t differ = 0;
  auto check = [&](uint32_t pattern) {
    float tally;
    std::memcpy(&tally, &pattern, sizeof tally);
    for (int radius = 0; radius <= 4; ++radius)
      if (bits(Spiral::AddDotWeight(tally, radius)) != bits(statement(tally, radius))) {
        if (differ++ < 5) ADD_FAILURE() << "tally " << tally << " radius " << radius;
      }
  };
  for (uint32_t pattern = bits(8388608.0f); pattern < bits(67108864.0f); ++pattern) check(pattern);
  uint32_t state = 12345;
  for (int n = 0; n < 1000000; ++n) {
    state = state * 1664525u + 1013904223u;
    check(state);
  }
  for (float special : {0.0f, -0.0f, 1.0f, 3.0e38f, std::numeric_limits<float>::infinity()})
    check(bits(special));
  EXPECT_EQ(differ, 0);
}

TEST_F(SpiralTest, CentresOnTheWindowEdgesAreNotDrawn) {
  ASSERT_TRUE(rig.rt.screen.EnterGraphicsMode());
  rig.rt.screen.SetWindow(-320, -240, 319, 239, true);
  // With y = 0 (radius 2): sx = 12x + 10 and sy = 9z + 10.
  struct Case {
    float x, z;
    bool drawn;
  } cases[] = {
      {-27.5f, 0, false},  // sx = -320 exactly
      {25.75f, 0, false},  // sx = 319 exactly
      {-27.4f, 0, true},   // sx = -318.8
      {25.7f, 0, true},    // sx = 318.4
      {0, 25.5f, false},   // sy = 239.5
      {0, 25.4f, true},    // sy = 238.6
      {0, -27.8f, false},  // sy = -240.2
      {0, -27.7f, true},   // sy = -239.3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " z " << c.z);
    rig.rt.screen.ClearScreen();
    app->PointTally = 0;
    app->PlotPoint(c.x, 0, c.z, 5);
    EXPECT_EQ(app->PointTally, c.drawn ? 9.0f : 0.0f);
    EXPECT_EQ(CountPixels(rig.rt.screen, 5) > 0, c.drawn);
  }
  // A centre at 318.4 maps to column 638: the circle's right column is clipped.
  rig.rt.screen.ClearScreen();
  app->PlotPoint(25.7f, 0, 0, 5);
  EXPECT_EQ(CountPixels(rig.rt.screen, 5), 9);
}

// One step of a single, hand-placed point.
class PointStepTest : public SpiralTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.rt.screen.EnterGraphicsMode());
    rig.rt.screen.SetWindow(-320, -240, 319, 239, true);
    app->PointCount = 1;
    app->PiValue = 3.1415f;
    app->PaletteState = 1;
  }
};

TEST_F(PointStepTest, ColourFollowsDepthWithClamps) {
  struct Case {
    float radius, angle, colour;
  } cases[] = {{20, F(kPiSingle / 2), 15},
               {0, 0, 8},
               {20, F(-kPiSingle / 2), 1},
               {5, F(kPiSingle / 2), 12},  // floor((20 + 40) / 5)
               {8.75f, F(kPiSingle / 2), 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.radius << " at " << c.angle);
    app->Radius[1] = c.radius;
    app->Angle[1] = c.angle;
    app->PointStep(1);
    EXPECT_EQ(app->DrawColour, c.colour) << "DrawY " << app->DrawY;
  }
}

TEST_F(PointStepTest, RadiusBouncesOnlyBeyondTheLimit) {
  struct Case {
    float radius, step, after;
    bool bounce;
  } cases[] = {{19.5f, 0.5f, 20, false},    {20, 0, 20, false},      {20, 0.25f, 20, true},
               {-19.5f, -0.5f, -20, false}, {-20, -0.5f, -20, true}, {35, 0.1f, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.radius << " + " << c.step);
    app->PointCount = 3;
    for (int s = 1; s <= 3; ++s) app->RadiusStep[s] = c.step;
    app->Radius[1] = c.radius;
    const int64_t swaps = app->ramp_swaps();
    const float state = app->PaletteState;
    app->PointStep(1);
    EXPECT_EQ(app->Radius[1], c.after);
    EXPECT_EQ(app->ramp_swaps() - swaps, c.bounce ? 1 : 0);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(app->RadiusStep[s], c.bounce ? -c.step : c.step);
    EXPECT_EQ(app->PaletteState, c.bounce ? 3 - state : state);
  }
}

TEST_F(PointStepTest, HeightBouncesOnlyBeyondTheLimitAndOnlyForThisPoint) {
  struct Case {
    float height, step, after, step_after;
  } cases[] = {{29.5f, 0.5f, 30, 0.5f},
               {29.75f, 0.5f, 30, -0.5f},
               {-29.75f, -0.5f, -30, 0.5f},
               {-80, 0.02f, -30, -0.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    app->PointCount = 2;
    app->Height[1] = c.height;
    app->HeightStep[1] = c.step;
    app->HeightStep[2] = 0.02f;
    app->PointStep(1);
    EXPECT_EQ(app->Height[1], c.after);
    EXPECT_EQ(app->HeightStep[1], c.step_after);
    EXPECT_EQ(app->HeightStep[2], 0.02f);
  }
}

TEST_F(PointStepTest, EachDotIsWipedExactlyFourStepsLater) {
  app->Radius[1] = 10;
  app->Height[1] = 0;
  app->HeightStep[1] = 3;  // 27 pixels a step: the dots never touch
  struct Dot {
    float x, y, z, colour;
  };
  std::vector<Dot> drawn;
  for (int step = 1; step <= 8; ++step) {
    SCOPED_TRACE(step);
    app->PointStep(1);
    drawn.push_back({app->DrawX, app->DrawY, app->DrawZ, app->DrawColour});
    // What must be on the screen: the last four dots and nothing else.
    testing::FakeBackend display;
    Screen expected(display);
    ASSERT_TRUE(expected.EnterGraphicsMode());
    expected.SetWindow(-320, -240, 319, 239, true);
    for (size_t i = drawn.size() > 4 ? drawn.size() - 4 : 0; i < drawn.size(); ++i) {
      const Dot& d = drawn[i];
      const float r = static_cast<float>(std::max(0.0, std::floor((d.y + 20.0) / 10)));
      expected.DrawCircle(Spiral::ProjectX(d.x, d.y, d.z), Spiral::ProjectY(d.x, d.y, d.z), r,
                          static_cast<int16_t>(d.colour));
    }
    ASSERT_EQ(std::memcmp(expected.Pixels(), rig.rt.screen.Pixels(), kScreenWidth * kScreenHeight),
              0);
  }
}

TEST_F(SpiralTest, WipeIsTheOldestTrailPositionProjected) {
  // Fractional counts step some slots twice a frame; the wipe must still be
  // TrailRadius(s, 4) x cos(TrailAngle(s, 4)) and likewise with sin.
  for (const char* count : {"400", "10.5"}) {
    SCOPED_TRACE(count);
    Rig r;
    Spiral a(r.rt);
    r.TypeText(std::string(count) + "\n");
    a.StartUp();
    for (int frame = 0; frame < 12; ++frame) {
      for (float i = a.PointCount; i >= 1; i = F(i - 1.0)) {
        const int s = Spiral::Slot(i);
        const double radius = a.TrailRadius[s][4];
        double sin_a = 0, cos_a = 0;
        SinCos(a.TrailAngle[s][4], &sin_a, &cos_a);
        a.PointStep(s);
        ASSERT_EQ(a.WipeX, F(radius * cos_a)) << s;
        ASSERT_EQ(a.WipeY, F(radius * sin_a)) << s;
      }
    }
  }
}

// A frame takes the cosines and sines of all its angles before its first
// step; stepping the same visits one by one, each step taking its own, must
// give the same singles and the same screen, also where a fractional count
// visits a slot twice in a frame or visits a slot never laid out.
TEST_F(SpiralTest, FrameEqualsItsStepsOneByOne) {
  for (const char* count : {"400", "123", "10.5", "10.7", "7"}) {
    SCOPED_TRACE(count);
    Rig ra, rb;
    Spiral a(ra.rt), b(rb.rt);
    ra.TypeText(std::string(count) + "\n");
    rb.TypeText(std::string(count) + "\n");
    a.StartUp();
    b.StartUp();
    for (int frame = 1; frame <= 300; ++frame) {
      a.Frame();
      b.FrameCount = F(b.FrameCount + 1.0);
      float i = b.PointCount;
      for (; i >= 1; i = F(i - 1.0)) {
        b.I = i;
        b.PointStep(Spiral::Slot(i));
      }
      b.I = i;
    }
    EXPECT_EQ(std::memcmp(a.Angle, b.Angle, sizeof a.Angle), 0);
    EXPECT_EQ(std::memcmp(a.TrailRadius, b.TrailRadius, sizeof a.TrailRadius), 0);
    EXPECT_EQ(std::memcmp(a.TrailAngle, b.TrailAngle, sizeof a.TrailAngle), 0);
    EXPECT_EQ(a.DrawX, b.DrawX);
    EXPECT_EQ(a.DrawY, b.DrawY);
    EXPECT_EQ(a.PointTally, b.PointTally);
    EXPECT_EQ(a.I, b.I);
    EXPECT_EQ(
        std::memcmp(ra.rt.screen.Pixels(), rb.rt.screen.Pixels(), kScreenWidth * kScreenHeight), 0);
  }
}

TEST_F(SpiralTest, FirstFrameAtFourHundredPointsBouncesAndSwaps) {
  StartWith("400");
  EXPECT_EQ(app->PaletteState, 1.0f);
  EXPECT_EQ(rig.rt.screen.CurrentPalette()[15], (Rgb6{60, 60, 62}));
  app->Frame();
  // Worked out apart from the program: slot 300 (radius exactly 20 plus a
  // positive step) bounces first, and every slot from there down to slot
  // 100 then lies beyond 20 whatever the direction, so 201 bounces, each
  // swapping the ramp: an odd number, so the frame ends warm.
  EXPECT_EQ(app->ramp_swaps(), 201);
  EXPECT_EQ(app->PaletteState, 2.0f);
  for (int c = 1; c <= 15; ++c) {
    EXPECT_EQ(rig.rt.screen.CurrentPalette()[c], (Rgb6{62, static_cast<uint8_t>(4 * c), 0})) << c;
  }
  EXPECT_EQ(rig.rt.screen.CurrentPalette()[0], (Rgb6{0, 0, 0}));
  // Later frames have no bounce for a while.
  app->Frame();
  EXPECT_EQ(app->ramp_swaps(), 201);
}

TEST_F(SpiralTest, TwoSwapsEndInTheCoolRamp) {
  ASSERT_TRUE(rig.rt.screen.EnterGraphicsMode());
  app->LoadCoolPalette();
  app->PaletteState = 1;
  app->SwapRamp();
  EXPECT_EQ(rig.rt.screen.CurrentPalette()[15], (Rgb6{62, 60, 0}));
  EXPECT_EQ(rig.rt.screen.CurrentPalette()[1], (Rgb6{62, 4, 0}));
  app->SwapRamp();
  EXPECT_EQ(app->PaletteState, 1.0f);
  for (int c = 1; c <= 15; ++c)
    EXPECT_EQ(rig.rt.screen.CurrentPalette()[c],
              (Rgb6{static_cast<uint8_t>(4 * c), static_cast<uint8_t>(4 * c), 62}));
}

// The state a run leaves: every array and scalar of the point model.
std::vector<float> ModelState(const Spiral& a) {
  std::vector<float> v;
  auto add = [&](const float* p, size_t n) { v.insert(v.end(), p, p + n); };
  add(a.Radius, 401);
  add(a.Angle, 401);
  add(a.Height, 401);
  add(a.RadiusStep, 401);
  add(a.HeightStep, 401);
  add(&a.TrailRadius[0][0], 401 * 5);
  add(&a.TrailAngle[0][0], 401 * 5);
  add(&a.TrailHeight[0][0], 401 * 5);
  v.push_back(a.PaletteState);
  return v;
}

TEST_F(SpiralTest, RateDisplayAtAnyCheckChangesNothingElse) {
  // An undisturbed run of three frames of 20 points.
  StartWith("20");
  app->Frame();
  app->Frame();
  app->Frame();
  const std::vector<float> want = ModelState(*app);
  std::vector<uint8_t> want_pixels(rig.rt.screen.Pixels(),
                                   rig.rt.screen.Pixels() + kScreenWidth * kScreenHeight);

  // The same run with the rate display dispatched at each of the checks of
  // the second and third frames (two of each frame's own and one where each
  // of its 20 steps begins), after a first, silent run at start-up.
  for (long at = 1; at <= 2 * (2 + 20); ++at) {
    SCOPED_TRACE(at);
    Rig other;
    Spiral b(other.rt);
    other.TypeText("20\n");
    b.StartUp();
    other.clock.Step(18);
    b.Frame();  // the silent first run
    long n = 0;
    other.backend.on_service = [&] {
      if (++n == at) other.clock.Step(18);
      other.backend.CallAttention();
    };
    other.backend.CallAttention();
    b.Frame();
    b.Frame();
    EXPECT_EQ(b.SecondCount, 1.0f) << "the rate display ran";
    EXPECT_EQ(ModelState(b), want);
    // Only the two rate lines differ on the screen.
    for (int y = 32; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        ASSERT_EQ(other.rt.screen.PixelAt(x, y), want_pixels[y * kScreenWidth + x])
            << x << "," << y;
  }
}

// What the rate display saw as it showed its figures.
struct SeenByTheDisplay {
  std::vector<float> model;
  float tally, frames, i;
  std::string fps_line, pps_line;
};

// A point step makes one event check, where it begins. A timer tick that
// comes after that check, while the step runs, is taken at the next one:
// where the next step begins (or, after a frame's last step, at the next
// frame's first check), with every value and the rate lines those of the
// steps done. The tick is made to come inside the step by a rate display
// that runs at the step's check and ticks the clock as it ends: the timer's
// handler is running then, so the tick waits, pending, for a later check.
TEST(SpiralChecks, ATickDuringAStepIsTakenWhereTheNextStepBegins) {
  constexpr int kCount = 400;
  struct Case {
    const char* what;
    int step;  // of the second frame, counted from 1 (slot 401 - step)
  } cases[] = {{"the first step", 1}, {"a step in the middle", 200}, {"the last step", kCount}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    auto app = std::make_unique<Spiral>(rig.rt);
    rig.TypeText("400\n");
    app->StartUp();
    rig.clock.Step(18);
    app->Frame();  // the silent first run, at the first frame's first check
    ASSERT_EQ(app->RatesStarted, -1.0f);

    // In the second frame, a tick at the check where step c.step begins.
    const float step_i = F(kCount + 1 - c.step);
    bool ticked = false;
    rig.backend.on_service = [&] {
      if (!ticked && app->frames_begun() == 2 && app->I == step_i) {
        ticked = true;
        rig.clock.Step(18);
      }
      rig.backend.CallAttention();
    };
    std::vector<SeenByTheDisplay> seen;
    rig.backend.on_rates = [&] {
      seen.push_back({ModelState(*app), app->PointTally, app->FrameCount, app->I,
                      RowText(rig.rt.screen, 1), RowText(rig.rt.screen, 2)});
      if (seen.size() == 1) rig.clock.Step(18);
    };
    rig.backend.CallAttention();
    app->Frame();
    app->Frame();
    ASSERT_EQ(seen.size(), 2u);

    // The same frames, the second one stepped by hand, and no display.
    Rig ref_rig;
    auto ref = std::make_unique<Spiral>(ref_rig.rt);
    ref_rig.TypeText("400\n");
    ref->StartUp();
    ref_rig.clock.Step(18);
    ref->Frame();
    ref->FrameCount = F(ref->FrameCount + 1.0);
    auto step = [&](int j) {
      ref->I = F(kCount + 1 - j);
      ref->PointStep(kCount + 1 - j);
    };
    for (int j = 1; j < c.step; ++j) step(j);
    // The first display, where the step began.
    EXPECT_TRUE(seen[0].model == ModelState(*ref)) << "the point model";
    EXPECT_EQ(seen[0].tally, ref->PointTally);
    EXPECT_EQ(seen[0].i, step_i);
    step(c.step);
    // The second, once the step was done and before the next one.
    EXPECT_TRUE(seen[1].model == ModelState(*ref)) << "the point model";
    EXPECT_EQ(seen[1].tally, ref->PointTally);
    EXPECT_EQ(seen[1].frames, 2.0f);
    EXPECT_EQ(seen[1].i, c.step < kCount ? F(kCount - c.step) : 0.0f);
    EXPECT_EQ(seen[1].fps_line, "FPS:" + FormatPicture(F(ref->FrameCount / 2.0)));
    EXPECT_EQ(seen[1].pps_line, "PPS:" + FormatPicture(F(ref->PointTally / 2.0)));

    // And nothing else changed.
    for (int j = c.step + 1; j <= kCount; ++j) step(j);
    ref->I = 0;
    ref->Frame();
    EXPECT_EQ(ModelState(*app), ModelState(*ref));
    EXPECT_EQ(app->PointTally, ref->PointTally);
    EXPECT_EQ(std::memcmp(rig.rt.screen.Pixels() + 32 * kScreenWidth,
                          ref_rig.rt.screen.Pixels() + 32 * kScreenWidth,
                          (kScreenHeight - 32) * kScreenWidth),
              0);
  }
}

// Inside a step with a radius bounce the ramp swap checks too, as the ramp
// loaders do before each entry: a tick that comes before it, as above, is
// taken at the swap's first check, the step half done.
TEST(SpiralChecks, ATickBeforeARadiusBounceIsTakenAtTheRampSwap) {
  Rig rig;
  auto app = std::make_unique<Spiral>(rig.rt);
  rig.TypeText("400\n");
  app->StartUp();
  const float angle_before = app->Angle[300];
  // Slot 300 bounces first in the first frame; the silent first run comes
  // at that frame's first check, a second display where slot 300's step
  // begins, and a third wherever the tick made during it is taken.
  rig.clock.Step(18);
  bool ticked = false;
  rig.backend.on_service = [&] {
    if (!ticked && app->I == 300.0f) {
      ticked = true;
      rig.clock.Step(18);
    }
    rig.backend.CallAttention();
  };
  struct Seen {
    float radius, angle, palette_state, i;
    int64_t swaps;
  };
  std::vector<Seen> seen;
  rig.backend.on_rates = [&] {
    seen.push_back(
        {app->Radius[300], app->Angle[300], app->PaletteState, app->I, app->ramp_swaps()});
    if (seen.size() == 1) rig.clock.Step(18);
  };
  rig.backend.CallAttention();
  app->Frame();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].swaps, 0);
  EXPECT_EQ(seen[1].i, 300.0f) << "inside slot 300's step";
  EXPECT_EQ(seen[1].radius, 20.0f) << "after the clamp";
  EXPECT_EQ(seen[1].angle, angle_before) << "before the angle step";
  EXPECT_EQ(seen[1].swaps, 1) << "in the first swap";
  EXPECT_EQ(seen[1].palette_state, 1.0f) << "at its first check";
}

TEST_F(SpiralTest, RatesForACountOfZero) {
  StartWith("0");
  rig.clock.Step(18);
  app->Frame();  // first run: silent, starts the measurement
  EXPECT_EQ(app->RatesStarted, -1.0f);
  EXPECT_EQ(RowText(rig.rt.screen, 1), "");
  for (int i = 0; i < 6; ++i) app->Frame();
  rig.clock.Step(18);
  app->Frame();  // second run, at the check before the frame counter step
  // Frames begun between the two runs: the seven frames started after the first.
  EXPECT_EQ(RowText(rig.rt.screen, 1), "FPS:    7.00");
  EXPECT_EQ(RowText(rig.rt.screen, 2), "PPS:    0.00");
}

TEST_F(SpiralTest, FrameUnderWayAtTheFirstRunIsNotCounted) {
  StartWith("0");
  // The first run falls in the middle of a frame: at its second check,
  // after the frame counter step.
  FireTimerAtCheck(2);
  app->Frame();
  EXPECT_EQ(app->RatesStarted, -1.0f);
  EXPECT_EQ(app->FrameCount, 0.0f);
  rig.backend.on_service = nullptr;
  for (int i = 0; i < 4; ++i) app->Frame();
  rig.clock.Step(18);
  app->Frame();
  EXPECT_EQ(RowText(rig.rt.screen, 1), "FPS:    4.00");
}

TEST_F(SpiralTest, RatesAreCumulativeAverages) {
  StartWith("1");
  rig.clock.Step(18);
  app->Frame();
  for (int period = 1; period <= 3; ++period) {
    for (int i = 0; i < 10 * period; ++i) app->Frame();
    rig.clock.Step(18);
    app->Frame();
  }
  // 11, then 11 + 21 and 32 + 31 frames begun after the first run: each
  // display comes before the frame counter step of its frame.
  EXPECT_EQ(app->SecondCount, 3.0f);
  EXPECT_EQ(app->FramesPerSecond, 21.0f);
  EXPECT_EQ(RowText(rig.rt.screen, 1), "FPS:   21.00");
}

TEST_F(SpiralTest, F10AtThePromptTypesNothingAndEndsAfterEnter) {
  using testing::Char;
  using testing::Special;
  KeyPress f10 = Special(Key::kF10);
  KeyPress f10r = f10;
  f10r.repeat = true;
  // Typed once the prompt waits, when F10 is already trapped.
  rig.rt.keyboard.SetOnFirstWait([&] {
    rig.Type({Char('1'), f10, f10r, f10r, Char('2'), Special(Key::kEnter)});
  });
  try {
    app->StartUp();
    FAIL() << "did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitNormal);
  }
  EXPECT_EQ(app->PointCount, 12.0f);
  EXPECT_EQ(RowText(rig.rt.screen, 1), "Points to display(max 400)? 12");
  EXPECT_EQ(app->PiValue, 0.0f) << "ended before the next step";
}

TEST_F(SpiralTest, FrameLimitEndsAtTheCheckBeforeTheNextFrame) {
  Spiral limited(rig.rt, SpiralOptions{3, 0});
  rig.TypeText("5\n");
  limited.StartUp();
  bool ended = false;
  try {
    // Bounded, so that a limit that never ends the program fails the test.
    for (int frame = 0; frame < 10; ++frame) limited.Frame();
  } catch (const ProgramEnd& end) {
    ended = true;
    EXPECT_EQ(end.status, kExitNormal);
  }
  EXPECT_TRUE(ended) << "the frame limit did not end the program";
  EXPECT_EQ(limited.frames_begun(), 3);
  EXPECT_EQ(limited.FrameCount, 3.0f);
}

// Under a frame cap the first frame comes at once, and the next waits its
// turn: for periods of seconds, of days and far beyond an int's
// milliseconds, in its longest sleeps, never in a spin of short ones.
TEST_F(SpiralTest, FrameCapsDrawTheFirstFrameAtOnceThenSleepInTheLongestWaits) {
  for (double fps : {0.5, 1e-5, 4e-7, 1e-12, 1e-300}) {
    SCOPED_TRACE(fps);
    Rig capped;
    Spiral app_capped(capped.rt, SpiralOptions{std::nullopt, fps});
    capped.TypeText("5\n");
    app_capped.StartUp();
    std::vector<int> waits;
    capped.backend.on_wait = [&] {
      waits.push_back(capped.backend.last_wait_ms);
      if (waits.size() == 5) capped.rt.RequestQuit();
    };
    try {
      app_capped.Frame();
      EXPECT_TRUE(waits.empty()) << "the first frame waited";
      for (int frame = 0; frame < 10; ++frame) app_capped.Frame();
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(app_capped.frames_begun(), 1) << "the first frame at once, the second waiting";
    EXPECT_EQ(waits, std::vector<int>(5, 10));
  }
}

// A cap changed while a frame waits its turn counts at once: a frame
// waiting out a period of days goes when the cap is lifted or raised.
TEST_F(SpiralTest, AFrameWaitingItsTurnFollowsAChangedCap) {
  for (double new_fps : {0.0, 1e9}) {
    SCOPED_TRACE(new_fps);
    Rig capped;
    Spiral app_capped(capped.rt, SpiralOptions{std::nullopt, 1e-5});
    capped.TypeText("5\n");
    app_capped.StartUp();
    int waits = 0;
    capped.backend.on_wait = [&] {
      if (++waits == 3) app_capped.SetMaxFps(new_fps);
      if (waits == 10000) capped.rt.RequestQuit();
    };
    try {
      app_capped.Frame();
      app_capped.Frame();
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(app_capped.frames_begun(), 2) << "the second frame waited on after " << waits;
  }
}

}  // namespace
}  // namespace spiral

namespace spiral {
namespace {

// Past 2^24 a single holds only even whole numbers: adding 1 rounds back
// (the tie goes to the even neighbour), so both counters stay put.
TEST_F(SpiralTest, CountersStopGrowingAt2To24) {
  StartWith("1");
  // One point deep at the back (y = -15): radius-0 dots of weight 1, and
  // after four frames its wipes are of such dots too.
  app->Radius[1] = 15;
  app->RadiusStep[1] = 0;
  app->Angle[1] = F(-kPiSingle / 2);
  for (int i = 0; i < 4; ++i) app->Frame();
  app->FrameCount = 16777216;
  app->PointTally = 16777216;
  app->Frame();
  EXPECT_EQ(app->FrameCount, 16777216.0f);
  EXPECT_EQ(app->PointTally, 16777216.0f) << "two additions of weight 1";
  EXPECT_EQ(app->WipeColour, 0.0f);
  EXPECT_LT(app->DrawY, -10.0f);
  // Below 2^24 the same frame counts.
  app->FrameCount = 16777214;
  app->PointTally = 16777212;
  app->Frame();
  EXPECT_EQ(app->FrameCount, 16777215.0f);
  EXPECT_EQ(app->PointTally, 16777214.0f);
}

// The wipe stores black where its dot was stored four steps before. Once
// the window or the graphics mode changes that place is stale: the wipe
// must then go through the whole projection again, as PlotPoint does.
TEST(SpiralWipes, FollowAChangeOfWindowOrMode) {
  struct Change {
    const char* name;
    void (*apply)(Screen&);
  } changes[] = {
      {"window moved", [](Screen& s) { s.SetWindow(-300, -250, 339, 229, true); }},
      {"window scaled", [](Screen& s) { s.SetWindow(-160, -120, 159, 119, true); }},
      {"window turned", [](Screen& s) { s.SetWindow(-320, -240, 319, 239, false); }},
      {"mode entered again",
       [](Screen& s) {
         s.LeaveGraphicsMode();
         s.EnterGraphicsMode();
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // The program, and a reference screen on which every dot and wipe the
    // program made is drawn again through the plain PlotPoint.
    Rig rig, ref_rig;
    auto app = std::make_unique<Spiral>(rig.rt);
    auto ref = std::make_unique<Spiral>(ref_rig.rt);
    rig.TypeText("400\n");
    app->StartUp();
    ref_rig.EnterProgramScreen();
    for (int frame = 0; frame < 12; ++frame) {
      if (frame == 6) {
        change.apply(rig.rt.screen);
        change.apply(ref_rig.rt.screen);
      }
      for (float i = app->PointCount; i >= 1; i = F(i - 1.0)) {
        app->PointStep(Spiral::Slot(i));
        ref->PlotPoint(app->WipeX, app->WipeY, app->WipeZ, app->WipeColour);
        ref->PlotPoint(app->DrawX, app->DrawY, app->DrawZ, app->DrawColour);
      }
      ASSERT_EQ(std::memcmp(rig.rt.screen.Pixels(), ref_rig.rt.screen.Pixels(),
                            kScreenWidth * kScreenHeight),
                0)
          << "after frame " << frame;
    }
    EXPECT_EQ(app->PointTally, ref->PointTally);
  }
}

}  // namespace
}  // namespace spiral
