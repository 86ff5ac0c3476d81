#include "app/spiral.h"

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
  for (I = PointCount; I >= 1; I = static_cast<float>(static_cast<double>(I) - 1)) {
    PointStep(Slot(I));
  }
}

// Waits for the next frame's turn under a frame cap. The wait is made of
// event checks and host waits, so the timer, F10 and the window go on.
void Spiral::PaceFrame() {
  const double period = 1.0 / options_.max_fps;
  next_frame_s_ += period;
  double now = NowSeconds();
  if (next_frame_s_ < now - period) next_frame_s_ = now;  // fell behind: do not race to catch up
  while (now < next_frame_s_) {
    const int ms = static_cast<int>((next_frame_s_ - now) * 1000);
    if (ms > 0) rt_.host().Wait(ms < 10 ? ms : 10);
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

void Spiral::PointStep(int s) {
  // Wipe the oldest trail dot.
  // WipeX = TrailRadius(s, 4) * cos(TrailAngle(s, 4)) and WipeY likewise
  // with sin: the same radius and angle gave DrawX and DrawY when this trail
  // position was drawn, four steps of this point ago, so the values kept
  // from then are the very same singles.
  Check();
  WipeX = trail_x_[s][4];
  Check();
  WipeY = trail_y_[s][4];
  Check();
  WipeZ = TrailHeight[s][4];
  Check();
  WipeColour = 0;
  Check();
  PlotPoint(WipeX, WipeY, WipeZ, WipeColour);

  // Draw the current position.
  Check();
  DrawX =
      static_cast<float>(static_cast<double>(Radius[s]) * std::cos(static_cast<double>(Angle[s])));
  Check();
  DrawY =
      static_cast<float>(static_cast<double>(Radius[s]) * std::sin(static_cast<double>(Angle[s])));
  Check();
  DrawZ = Height[s];
  Check();
  DrawColour = static_cast<float>(std::floor((static_cast<double>(DrawY) * 4 + 40) / 5));
  Check();
  if (!(DrawColour > 1)) DrawColour = 1;
  Check();
  if (DrawColour >= 15) DrawColour = 15;
  Check();
  PlotPoint(DrawX, DrawY, DrawZ, DrawColour);

  // Record the position in the trail.
  Check();
  for (K = 4; K >= 2; K = static_cast<float>(static_cast<double>(K) - 1)) {
    const int k = Slot(K);
    const int older = static_cast<int>(RoundHalfEven(static_cast<double>(K) - 1));
    Check();
    TrailRadius[s][k] = TrailRadius[s][older];
    trail_x_[s][k] = trail_x_[s][older];
    trail_y_[s][k] = trail_y_[s][older];
    Check();
    TrailAngle[s][k] = TrailAngle[s][older];
    Check();
    TrailHeight[s][k] = TrailHeight[s][older];
  }
  Check();
  TrailRadius[s][1] = Radius[s];
  trail_x_[s][1] = DrawX;  // Radius(s) and Angle(s) are unchanged since step 6
  trail_y_[s][1] = DrawY;
  Check();
  TrailAngle[s][1] = Angle[s];
  Check();
  TrailHeight[s][1] = Height[s];

  // Move radially; a bounce reverses every point's radial step.
  Check();
  Radius[s] =
      static_cast<float>(static_cast<double>(Radius[s]) + static_cast<double>(RadiusStep[s]));
  Check();
  if (std::fabs(static_cast<double>(Radius[s])) > 20) {
    Check();
    Radius[s] = static_cast<float>(Sgn(Radius[s]) * 20);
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
  Angle[s] = static_cast<float>(static_cast<double>(Angle[s]) + static_cast<double>(PiValue) / 90);

  // Move vertically; a bounce turns this point alone.
  Check();
  Height[s] =
      static_cast<float>(static_cast<double>(Height[s]) + static_cast<double>(HeightStep[s]));
  Check();
  if (std::fabs(static_cast<double>(Height[s])) > 30) {
    Check();
    Height[s] = static_cast<float>(Sgn(Height[s]) * 30);
    Check();
    HeightStep[s] = -HeightStep[s];
  }
}

void Spiral::PlotPoint(float x, float y, float z, float colour) {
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
    screen_.DrawCircle(sx, sy, r, static_cast<int16_t>(RoundHalfEven(colour)));
  }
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
