#include "app/spiral.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace spiral {
namespace {

constexpr float kRadiusStepScale = 0.0005f;  // the program's constants are singles
constexpr float kHeightStep = 0.02f;
constexpr float kPi = 3.1415f;

double Sgn(double v) {
  return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Spiral::Spiral(Runtime& rt, SpiralOptions options)
    : rt_(rt), events_(rt.events), screen_(rt.screen), options_(options) {}

float Spiral::LimitCount(float typed) {
  return RoundHalfEven(typed) > kMaxPoints ? static_cast<float>(kMaxPoints) : typed;
}

void Spiral::Run() {
  StartUp();
  for (;;) Frame();
}

void Spiral::StartUp() {
  Check();
  events_.SetTimerHandler(1, [this] { ShowRates(); });
  Check();
  events_.EnableTimer();
  Check();
  events_.SetKeyHandler(Key::kF10, [this] { QuitOnF10(); });
  Check();
  events_.EnableKey(Key::kF10);
  Check();
  rt_.EnterGraphicsMode();
  Check();
  PointTally = 0;
  Check();
  SecondCount = 0;
  Check();
  FrameCount = 0;
  Check();
  screen_.SetWindow(-320, -240, 319, 239, true);
  Check();
  PointCount = LimitCount(rt_.input.InputNumber("Points to display(max 400)"));
  Check();
  screen_.ClearScreen();
  Check();
  PiValue = kPi;
  Check();
  LayOut();
  Check();
  LoadCoolPalette();
  Check();
  PaletteState = 1;
  next_frame_s_ = NowSeconds();
}

void Spiral::Frame() {
  Check();
  if (options_.frame_limit && frames_begun_ >= *options_.frame_limit) {
    QuitOnF10();  // ends here, as an F10 noticed at this check would
  }
  if (options_.max_fps > 0) PaceFrame();
  ++frames_begun_;
  FrameCount = static_cast<float>(static_cast<double>(FrameCount) + 1);
  Check();
  // I = PointCount; while I >= 1: step slot round(I), I = I - 1. The
  // count never changes after start-up, so the values I takes and the slots
  // they round to are worked out once and replayed.
  if (!(plan_.count == PointCount)) PlanFrame();
  for (int v = 0; v < plan_.visits; ++v) {
    I = plan_.i[v];
    PointStep(plan_.slot[v]);
  }
  I = plan_.i_after;
  if (options_.frame_done) options_.frame_done();
}

void Spiral::PlanFrame() {
  plan_.count = PointCount;
  plan_.visits = 0;
  float i = PointCount;
  for (; i >= 1 && plan_.visits < kMaxPoints; i = static_cast<float>(static_cast<double>(i) - 1)) {
    plan_.i[plan_.visits] = i;
    plan_.slot[plan_.visits] = static_cast<int16_t>(Slot(i));
    ++plan_.visits;
  }
  plan_.i_after = i;
}

// Waits for the next frame's turn under a frame cap. The wait is made of
// event checks and host waits, so the timer, F10 and the window go on.
void Spiral::PaceFrame() {
  const double period = 1.0 / options_.max_fps;
  next_frame_s_ += period;
  double now = NowSeconds();
  if (next_frame_s_ < now - period) next_frame_s_ = now;  // fell behind: do not race to catch up
  while (now < next_frame_s_) {
    // Whole milliseconds, at least one, so that the wait never spins; the
    // schedule is absolute, so rounding up does not add up over frames.
    const int ms = static_cast<int>(std::ceil((next_frame_s_ - now) * 1000));
    rt_.backend().Wait(std::clamp(ms, 1, 10));
    Check();
    now = NowSeconds();
  }
}

void Spiral::LayOut() {
  const float limit = PointCount;  // read once, when the loop starts
  for (float i = 1; i <= limit; i = static_cast<float>(static_cast<double>(i) + 1)) {
    I = i;
    const int s = Slot(I);
    const double count = PointCount;
    const double half = count / 2;
    const double ramp = half - std::fabs(static_cast<double>(I) - half);
    Check();
    RadiusStep[s] = static_cast<float>(ramp * static_cast<double>(kRadiusStepScale));
    Check();
    HeightStep[s] = kHeightStep;
    Check();
    Radius[s] = static_cast<float>(ramp / 5);
    Check();
    Angle[s] = static_cast<float>((static_cast<double>(I) - count * 2) * 14 *
                                  static_cast<double>(PiValue) / 180);
    Check();
    Height[s] = static_cast<float>((static_cast<double>(I) - std::floor(count / 2)) / 3 + (-10));
  }
}

inline void Spiral::Plot(float x, float y, float z, float colour) {
  Check();
  const float sx = ProjectX(x, y, z);
  Check();
  const float sy = ProjectY(x, y, z);
  Check();
  if (sx > -320 && sx < 319 && sy > -240 && sy < 239) {
    Check();
    float r = static_cast<float>(std::floor((static_cast<double>(y) + 20) / 10));
    Check();
    if (r < 0) r = 0;
    Check();
    const double weight = (static_cast<double>(r) + 1) * (static_cast<double>(r) + 1);
    PointTally = static_cast<float>(weight + static_cast<double>(PointTally));
    Check();
    // The colour is always a whole number here (0, or a floor clamped to 1..15),
    // so it converts exactly.
    screen_.DrawCircle(sx, sy, r, static_cast<int16_t>(colour));
  }
}

// One pass of the trail loop, for K = k: position k takes position k - 1.
template <int k>
inline void Spiral::ShiftTrail(float (&radius)[kTrail + 1], float (&angle)[kTrail + 1],
                               float (&height)[kTrail + 1], float (&x)[kTrail + 1],
                               float (&y)[kTrail + 1]) {
  K = static_cast<float>(k);
  Check();
  radius[k] = radius[k - 1];
  x[k] = x[k - 1];
  y[k] = y[k - 1];
  Check();
  angle[k] = angle[k - 1];
  Check();
  height[k] = height[k - 1];
}

// Within a point step the only other code that can run is a handler at an
// event check: the rate display, which touches only its counters and the
// text, and the F10 end. Neither reads or writes the point arrays, the
// working values, K or PiValue, so the step keeps what it has read in
// locals; every statement still makes its check and stores its result.
void Spiral::PointStep(int s) {
  float(&trail_radius)[kTrail + 1] = TrailRadius[s];
  float(&trail_angle)[kTrail + 1] = TrailAngle[s];
  float(&trail_height)[kTrail + 1] = TrailHeight[s];
  float(&trail_x)[kTrail + 1] = trail_x_[s];
  float(&trail_y)[kTrail + 1] = trail_y_[s];

  // Wipe the oldest trail dot.
  // WipeX = TrailRadius(s, 4) * cos(TrailAngle(s, 4)) and WipeY likewise
  // with sin: the same radius and angle gave DrawX and DrawY when this trail
  // position was drawn, four steps of this point ago, so the values kept
  // from then are the very same singles.
  Check();
  const float wipe_x = WipeX = trail_x[4];
  Check();
  const float wipe_y = WipeY = trail_y[4];
  Check();
  const float wipe_z = WipeZ = trail_height[4];
  Check();
  WipeColour = 0;
  Check();
  Plot(wipe_x, wipe_y, wipe_z, 0);

  // Draw the current position.
  const float radius = Radius[s], angle = Angle[s];
  Check();
  const float draw_x = DrawX =
      static_cast<float>(static_cast<double>(radius) * std::cos(static_cast<double>(angle)));
  Check();
  const float draw_y = DrawY =
      static_cast<float>(static_cast<double>(radius) * std::sin(static_cast<double>(angle)));
  Check();
  const float height = Height[s];
  DrawZ = height;
  Check();
  float colour = static_cast<float>(std::floor((static_cast<double>(draw_y) * 4 + 40) / 5));
  DrawColour = colour;
  Check();
  if (!(colour > 1)) DrawColour = colour = 1;
  Check();
  if (colour >= 15) DrawColour = colour = 15;
  Check();
  Plot(draw_x, draw_y, height, colour);

  // Record the position in the trail: K = 4, 3, 2, three statements each.
  Check();
  ShiftTrail<4>(trail_radius, trail_angle, trail_height, trail_x, trail_y);
  ShiftTrail<3>(trail_radius, trail_angle, trail_height, trail_x, trail_y);
  ShiftTrail<2>(trail_radius, trail_angle, trail_height, trail_x, trail_y);
  K = 1;  // where the loop leaves it
  Check();
  trail_radius[1] = radius;
  trail_x[1] = draw_x;
  trail_y[1] = draw_y;
  Check();
  trail_angle[1] = angle;
  Check();
  trail_height[1] = height;

  // Move radially; a bounce reverses every point's radial step.
  Check();
  float new_radius = Radius[s] =
      static_cast<float>(static_cast<double>(radius) + static_cast<double>(RadiusStep[s]));
  Check();
  if (std::fabs(static_cast<double>(new_radius)) > 20) {
    Check();
    Radius[s] = static_cast<float>(Sgn(new_radius) * 20);
    Check();
    const float limit = PointCount;  // read once
    for (K = 1; K <= limit; K = static_cast<float>(static_cast<double>(K) + 1)) {
      Check();
      RadiusStep[Slot(K)] = -RadiusStep[Slot(K)];
    }
    Check();
    SwapRamp();
  }

  // Advance the angle.
  Check();
  Angle[s] = static_cast<float>(static_cast<double>(angle) + static_cast<double>(PiValue) / 90);

  // Move vertically; a bounce turns this point alone.
  Check();
  const float new_height = Height[s] =
      static_cast<float>(static_cast<double>(height) + static_cast<double>(HeightStep[s]));
  Check();
  if (std::fabs(static_cast<double>(new_height)) > 30) {
    Check();
    Height[s] = static_cast<float>(Sgn(new_height) * 30);
    Check();
    HeightStep[s] = -HeightStep[s];
  }
}

void Spiral::PlotPoint(float x, float y, float z, float colour) {
  Plot(x, y, z, colour);
}

void Spiral::LoadCoolPalette() {
  for (float c = 1; c <= 15; c = static_cast<float>(static_cast<double>(c) + 1)) {
    Check();
    const double cd = c;
    screen_.SetPaletteEntry(static_cast<int16_t>(RoundHalfEven(c)),
                            static_cast<int32_t>(RoundHalfEven(cd * 4 + cd * 1024 + 4063232)));
  }
}

void Spiral::LoadWarmPalette() {
  for (float c = 1; c <= 15; c = static_cast<float>(static_cast<double>(c) + 1)) {
    Check();
    const double cd = c;
    screen_.SetPaletteEntry(static_cast<int16_t>(RoundHalfEven(c)),
                            static_cast<int32_t>(RoundHalfEven(cd * 1024 + 62)));
  }
}

void Spiral::SwapRamp() {
  ++ramp_swaps_;
  Check();
  if (PaletteState == 1) {
    Check();
    PaletteState = 2;
    Check();
    LoadWarmPalette();
  } else {
    Check();
    PaletteState = 1;
    Check();
    LoadCoolPalette();
  }
}

void Spiral::ShowRates() {
  Check();
  if (SecondCount == 0 && RatesStarted == 0) {
    Check();
    FrameCount = 0;
    Check();
    PointTally = 0;
    Check();
    SecondCount = -1;
  }
  Check();
  SecondCount = static_cast<float>(static_cast<double>(SecondCount) + 1);
  Check();
  if (SecondCount == 0 && RatesStarted == 0) {
    Check();
    RatesStarted = -1;
    return;
  }
  Check();
  FramesPerSecond =
      static_cast<float>(static_cast<double>(FrameCount) / static_cast<double>(SecondCount));
  Check();
  screen_.LocateCursor(1, 1);
  Check();
  screen_.PrintText("FPS:");
  Check();
  screen_.PrintPicture(FramesPerSecond);
  screen_.EndLine();
  Check();
  PointsPerSecond =
      static_cast<float>(static_cast<double>(PointTally) / static_cast<double>(SecondCount));
  Check();
  screen_.LocateCursor(2, 1);
  Check();
  screen_.PrintText("PPS:");
  Check();
  screen_.PrintPicture(PointsPerSecond);
  screen_.EndLine();
  Check();
}

void Spiral::QuitOnF10() {
  Check();
  rt_.program.EndProgram();
}

}  // namespace spiral
