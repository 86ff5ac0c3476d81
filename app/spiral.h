// The spiral animation: start-up, the point model, the frame loop, the
// projection and dots, the colour ramps and the rate display.
//
// Every numeric variable is a single. Each statement is evaluated in double,
// in the operand order written, and rounded to single when it is stored;
// each statement is preceded by an event check, in the handlers as well.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

#include "services/rounding.h"
#include "services/runtime.h"

namespace spiral {

struct SpiralOptions {
  // End at the event check before the frame counter step of this frame + 1.
  std::optional<int64_t> frame_limit;
  // Frames a second at most; 0 runs free.
  double max_fps = 0;
  // Called when a frame's point steps are done, if set.
  std::function<void()> frame_done = nullptr;
};

class Spiral {
 public:
  static constexpr int kMaxPoints = 400;
  static constexpr int kTrail = 4;

  explicit Spiral(Runtime& rt, SpiralOptions options = {});

  // Start-up, then frames for ever; leaves only by a ProgramEnd.
  [[noreturn]] void Run();

  // The pieces, for the frame loop and for tests.
  void StartUp();
  void Frame();
  void LayOut();
  void PointStep(int s);
  static float ProjectX(float x, float y, [[maybe_unused]] float z) {
    return static_cast<float>(12.0 * x + 6.0 * y + 10.0);
  }
  static float ProjectY([[maybe_unused]] float x, float y, float z) {
    return static_cast<float>(9.0 * z - 9.0 * y + 10.0);
  }
  void PlotPoint(float x, float y, float z, float colour);
  void LoadCoolPalette();
  void LoadWarmPalette();
  void SwapRamp();
  void ShowRates();
  void QuitOnF10();

  // The largest count the point arrays take: a count whose highest slot
  // would lie beyond them is taken as 400.
  static float LimitCount(float typed);

  // Slot of a single: nearest integer, halves to even.
  static int Slot(float v) { return static_cast<int>(RoundHalfEven(v)); }

  // The program's own variables: all singles, zero at start. They keep the
  // program's mixed-case names, unlike the C++ members below, so that each
  // one reads as the variable it is. I and K are state too, not locals: the
  // frame loop's point index and the trail loop's counter are globals like
  // the rest, so their values outlive the loops that set them (a handler
  // that runs at a check inside a loop sees them as they stand).
  float PointCount = 0, PiValue = 0, FrameCount = 0, PointTally = 0, SecondCount = 0,
        RatesStarted = 0, PaletteState = 0, I = 0;
  float Radius[kMaxPoints + 1] = {}, Angle[kMaxPoints + 1] = {}, Height[kMaxPoints + 1] = {},
                            RadiusStep[kMaxPoints + 1] = {}, HeightStep[kMaxPoints + 1] = {};
  float TrailRadius[kMaxPoints + 1][kTrail + 1] = {}, TrailAngle[kMaxPoints + 1][kTrail + 1] = {},
                                             TrailHeight[kMaxPoints + 1][kTrail + 1] = {};
  float WipeX = 0, WipeY = 0, WipeZ = 0, WipeColour = 0;
  float DrawX = 0, DrawY = 0, DrawZ = 0, DrawColour = 0;
  float K = 0;
  float FramesPerSecond = 0, PointsPerSecond = 0;

  // Frames begun, counted apart from the program's own FrameCount.
  int64_t frames_begun() const { return frames_begun_; }
  // Ramp swaps made so far.
  int64_t ramp_swaps() const { return ramp_swaps_; }
  // Changes the frame cap from the next frame on (0 runs free).
  void SetMaxFps(double fps) { options_.max_fps = fps; }

 private:
  void Check() { events_.EventCheck(); }
  // PlotPoint, inlined into the point step.
  [[gnu::always_inline]] inline void Plot(float x, float y, float z, float colour);
  template <int k>
  [[gnu::always_inline]] inline void ShiftTrail(float (&radius)[kTrail + 1],
                                                float (&angle)[kTrail + 1],
                                                float (&height)[kTrail + 1], float (&x)[kTrail + 1],
                                                float (&y)[kTrail + 1]);
  void PaceFrame();
  void PlanFrame();

  Runtime& rt_;
  Events& events_;
  Screen& screen_;
  SpiralOptions options_;
  // The x and y of each trail position, kept from when it was drawn, so
  // that the wipe need not compute the same cos and sin again. Shifted
  // along with the trail; zero, like the trail, at the start.
  float trail_x_[kMaxPoints + 1][kTrail + 1] = {};
  float trail_y_[kMaxPoints + 1][kTrail + 1] = {};
  // The frame loop's visits: the values of I and their slots, for the
  // count in force. A count of at most 400.5 makes at most 400 visits.
  struct FramePlan {
    float count = 0;
    int visits = 0;
    float i[kMaxPoints] = {};
    int16_t slot[kMaxPoints] = {};
    float i_after = 0;
  } plan_;
  int64_t frames_begun_ = 0;
  int64_t ramp_swaps_ = 0;
  double next_frame_s_ = 0;
};

}  // namespace spiral
