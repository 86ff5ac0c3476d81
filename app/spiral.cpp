#include "app/spiral.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "app/spiral_hot.h"

namespace spiral {
namespace {

constexpr float kRadiusStepScale = 0.0005f;  // the program's constants are singles
constexpr float kHeightStep = 0.02f;
constexpr float kPi = 3.1415f;

// The hot path's inline code instantiated here, for PlotPoint, is this
// file's own (app/spiral_hot.h).
struct ThisFile {};

}  // namespace

double Spiral::NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Spiral::Spiral(Runtime& rt, SpiralOptions options, std::optional<CodeLevel> level)
    : rt_(rt), events_(rt.events), screen_(rt.screen), options_(std::move(options)) {
  level_ = level && CodeLevelRunnable(*level) ? *level : BestCodeLevel();
  hot_ = HotPathFor(level_);
  dots_epoch_ = screen_.MappingEpoch();
  frame_limit_ = options_.frame_limit.value_or(std::numeric_limits<int64_t>::max());
  calls_frame_done_ = static_cast<bool>(options_.frame_done);
  double sin0, cos0;
  SinCos(0.0f, &sin0, &cos0);
  for (unsigned row = 0; row < kMemoFrames; ++row) {
    std::fill(std::begin(memo_.bits[row]), std::end(memo_.bits[row]),
              __builtin_bit_cast(uint32_t, 0.0f));
    std::fill(std::begin(memo_.sin[row]), std::end(memo_.sin[row]), sin0);
    std::fill(std::begin(memo_.cos[row]), std::end(memo_.cos[row]), cos0);
  }
}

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
  PointCount = LimitCount(options_.count ? *options_.count
                                         : rt_.input.InputNumber("Points to display(max 400)"));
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
  frames_started_s_ = NowSeconds();
}

void Spiral::PlanFrame() {
  plan_.count = PointCount;
  plan_.visits = 0;
  plan_.once = true;
  plan_.lowest = kMaxPoints;
  plan_.highest = 0;
  int16_t last_visit[kMaxPoints + 1];
  std::fill(std::begin(last_visit), std::end(last_visit), int16_t{-1});
  float i = PointCount;
  for (; i >= 1 && plan_.visits < kMaxPoints; i = static_cast<float>(static_cast<double>(i) - 1)) {
    const int n = plan_.visits;
    const int s = Slot(i);
    plan_.i[n] = i;
    plan_.slot[n] = static_cast<int16_t>(s);
    plan_.earlier[n] = last_visit[s];
    if (last_visit[s] >= 0) plan_.once = false;
    last_visit[s] = static_cast<int16_t>(n);
    plan_.lowest = std::min(plan_.lowest, s);
    plan_.highest = std::max(plan_.highest, s);
    ++plan_.visits;
  }
  plan_.i_after = i;
}

// Waits for the next frame's turn under a frame cap: a period after the
// turn of the frame before, so the first frame comes at once. The wait is
// made of event checks and host waits, so the timer, F10 and the window go
// on; the cap is read again after each, so a cap changed or lifted while
// a frame waits counts at once.
void Spiral::PaceFrame() {
  double now = NowSeconds();
  for (;;) {
    if (options_.max_fps <= 0) return;  // lifted while the frame waited
    const double period = 1.0 / options_.max_fps;
    // The first frame, or one that fell a period behind, goes now: no
    // racing to catch up.
    const double turn =
        !last_turn_s_ || *last_turn_s_ + period < now - period ? now : *last_turn_s_ + period;
    if (now >= turn) {
      last_turn_s_ = turn;
      return;
    }
    // Whole milliseconds, at least one, so that the wait never spins; the
    // schedule is absolute, so rounding up does not add up over frames.
    // Clamped before the conversion: a tiny cap's period of days or more
    // does not fit an int.
    const double ms = std::clamp(std::ceil((turn - now) * 1000), 1.0, 10.0);
    rt_.backend().Wait(static_cast<int>(ms));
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

void Spiral::PlotPoint(float x, float y, float z, float colour) {
  Plot<ThisFile>(x, y, z, colour);
}

void Spiral::FrameDone() {
  options_.frame_done();
}

void Spiral::ForgetDots() {
  for (DotRing& ring : rings_)
    for (TrailDot& dot : ring.dot) dot.at = kRedraw;
  dots_epoch_ = screen_.MappingEpoch();
}

// The copies of the hot path, one per code level built (app/spiral_level.cpp).
template <>
void FrameAtLevel<CodeLevel::kBaseline>(Spiral&);
template <>
void PointStepAtLevel<CodeLevel::kBaseline>(Spiral&, int);
#ifdef SPIRAL_CODE_LEVELS
template <>
void FrameAtLevel<CodeLevel::kV2>(Spiral&);
template <>
void PointStepAtLevel<CodeLevel::kV2>(Spiral&, int);
template <>
void FrameAtLevel<CodeLevel::kV3>(Spiral&);
template <>
void PointStepAtLevel<CodeLevel::kV3>(Spiral&, int);
#endif

Spiral::HotPath Spiral::HotPathFor(CodeLevel level) {
  switch (level) {
#ifdef SPIRAL_CODE_LEVELS
    case CodeLevel::kV3:
      return {FrameAtLevel<CodeLevel::kV3>, PointStepAtLevel<CodeLevel::kV3>};
    case CodeLevel::kV2:
      return {FrameAtLevel<CodeLevel::kV2>, PointStepAtLevel<CodeLevel::kV2>};
#endif
    default:
      return {FrameAtLevel<CodeLevel::kBaseline>, PointStepAtLevel<CodeLevel::kBaseline>};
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
  // The same figures where a user can read them however fast the dots
  // cross the text (a window's title).
  rt_.backend().ShowRates(FramesPerSecond, PointsPerSecond);
}

void Spiral::QuitOnF10() {
  Check();
  rt_.program.EndProgram();
}

}  // namespace spiral
