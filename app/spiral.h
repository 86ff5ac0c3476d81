// The spiral animation: start-up, the point model, the frame loop, the
// projection and dots, the colour ramps and the rate display.
//
// Every numeric variable is a single. Each statement is evaluated in double,
// in the operand order written, and rounded to single when it is stored.
// Events are dispatched at event checks: one where each point step begins,
// and one before each statement everywhere else (start-up, the frame
// loop's own steps, the ramp swap and loaders, the rate display).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/cpu/code_level.h"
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
  // The point count to take instead of asking for it at the prompt.
  std::optional<float> count = std::nullopt;
};

class Spiral;
// The frame loop and the point step as compiled for one code level (see
// app/spiral_hot.h).
template <CodeLevel L>
void FrameAtLevel(Spiral& app);
template <CodeLevel L>
void PointStepAtLevel(Spiral& app, int s);

class Spiral {
 public:
  static constexpr int kMaxPoints = 400;
  static constexpr int kTrail = 4;

  // The frame loop runs at the code level given, if this machine runs it,
  // else at the best level it runs.
  explicit Spiral(Runtime& rt, SpiralOptions options = {},
                  std::optional<CodeLevel> level = std::nullopt);

  // Start-up, then frames for ever; leaves only by a ProgramEnd.
  [[noreturn]] void Run();

  // The pieces, for the frame loop and for tests.
  void StartUp();
  void Frame() { hot_.frame(*this); }
  void LayOut();
  void PointStep(int s) { hot_.point_step(*this, s); }
  // The inline functions the hot path uses take `Unit` as
  // services/rounding.h says.
  template <class Unit = void>
  static float ProjectX(float x, float y, [[maybe_unused]] float z) {
    return static_cast<float>(12.0 * x + 6.0 * y + 10.0);
  }
  template <class Unit = void>
  static float ProjectY([[maybe_unused]] float x, float y, float z) {
    return static_cast<float>(9.0 * z - 9.0 * y + 10.0);
  }
  void PlotPoint(float x, float y, float z, float colour);
  void LoadCoolPalette();
  void LoadWarmPalette();
  void SwapRamp();
  void ShowRates();
  void QuitOnF10();

  // PointTally = (R + 1) * (R + 1) + PointTally for a dot of radius R of 0
  // to 4, added in single precision: both terms are singles (the weight a
  // whole number of at most 25), and a double carries more than twice a
  // single's digits and two more, so rounding their sum to double and then
  // to single gives their single sum, rounded once. The tally's additions
  // are one chain through every step of a frame, and a single addition is
  // its shortest link.
  template <class Unit = void>
  [[gnu::always_inline]] static float AddDotWeight(float tally, int32_t radius) {
    const int32_t side = radius + 1;
    return static_cast<float>(side * side) + tally;
  }

  // The largest count the point arrays take: a count whose highest slot
  // would lie beyond them is taken as 400.
  static float LimitCount(float typed);

  // Slot of a single: nearest integer, halves to even.
  template <class Unit = void>
  static int Slot(float v) {
    return static_cast<int>(RoundHalfEven<Unit>(v));
  }

  // The program's own variables: all singles, zero at start. They keep the
  // program's mixed-case names, unlike the C++ members below, so that each
  // one reads as the variable it is. I and K are state too, not locals: the
  // frame loop's point index and the trail loop's counter are globals like
  // the rest, so their values outlive the loops that set them (a handler
  // that runs at a check sees them as they stand).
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
  // Point steps a frame makes at the count in force (0 before the first).
  int steps_per_frame() const { return plan_.visits; }
  // When the frame loop began, on the clock of NowSeconds; 0 before.
  double frames_started_s() const { return frames_started_s_; }
  // The monotonic clock of the frame cap, in seconds.
  static double NowSeconds();
  // The cosine and sine pairs the frames took by SinCos, and those they
  // found in the last frames' (see FrameSines).
  int64_t sines_taken() const { return sines_taken_; }
  int64_t sines_reused() const { return sines_reused_; }
  // Ramp swaps made so far.
  int64_t ramp_swaps() const { return ramp_swaps_; }
  // Changes the frame cap, for a frame waiting its turn too (0 runs free).
  void SetMaxFps(double fps) { options_.max_fps = fps; }
  // The code level the frame loop runs at.
  CodeLevel code_level() const { return level_; }

 private:
  template <CodeLevel L>
  friend void FrameAtLevel(Spiral& app);
  template <CodeLevel L>
  friend void PointStepAtLevel(Spiral& app, int s);

  // Where a dot of a trail position went on the screen, kept from when it
  // was drawn so that its wipe need not project, test or clip it again.
  struct TrailDot {
    float x = 0, y = 0;  // the DrawX and DrawY it was drawn from
    // The offset of its centre in the pixel buffer, where its circle of
    // radius `radius` was stored whole; or one of the two marks below.
    int32_t at = kRedraw;
    int32_t radius = 0;
  };
  static constexpr int32_t kRedraw = -1;    // wipe it through the whole PlotPoint
  static constexpr int32_t kNotDrawn = -2;  // its centre lay off the window
  // The four trail dots of a slot as a ring: dot[ring_head_[s]] is trail
  // position 4, the oldest, which the step wipes and then reuses for the
  // new dot.
  struct DotRing {
    TrailDot dot[kTrail];
  };
  struct HotPath {
    void (*frame)(Spiral&);
    void (*point_step)(Spiral&, int);
  };
  static HotPath HotPathFor(CodeLevel level);

  void Check() { events_.EventCheck(); }
  // The hot path, defined in app/spiral_hot.h and compiled by
  // app/spiral_level.cpp for each code level. Each level's file names a type
  // of its own anonymous namespace as `Unit`, which makes its copy of these
  // functions, and of the inline functions they call, local to it: no level
  // can pick up another level's machine code (cmake/CodeLevels.cmake).
  template <class Unit>
  [[gnu::always_inline]] inline void FrameBody();
  template <class Unit>
  [[gnu::always_inline]] inline unsigned FrameSines();
  template <class Unit>
  [[gnu::always_inline]] inline void StepBody(Events& ev, int s, double cos_a, double sin_a,
                                              double angle_step, float& tally);
  template <class Unit>
  [[gnu::always_inline]] inline void Plot(float x, float y, float z, float colour);
  template <class Unit>
  [[gnu::always_inline]] inline void PlotDraw(float x, float y, float z, float colour,
                                              TrailDot& dot, float& tally);
  template <class Unit>
  [[gnu::always_inline]] inline void PlotWipe(const TrailDot& dot, float z, float& tally);
  template <class Unit, int k>
  [[gnu::always_inline]] inline void ShiftTrail(float (&radius)[kTrail + 1],
                                                float (&angle)[kTrail + 1],
                                                float (&height)[kTrail + 1]);
  // Forgets where the trail dots went once the window or the mode changed.
  template <class Unit>
  [[gnu::always_inline]] inline void FollowMapping() {
    if (screen_.MappingEpoch<Unit>() != dots_epoch_) [[unlikely]]
      ForgetDots();
  }
  void ForgetDots();
  // Calls options_.frame_done, out of line: the hot path only tests
  // calls_frame_done_.
  void FrameDone();
  void PaceFrame();
  void PlanFrame();

  Runtime& rt_;
  Events& events_;
  Screen& screen_;
  SpiralOptions options_;
  HotPath hot_;
  CodeLevel level_;
  DotRing rings_[kMaxPoints + 1] = {};
  // Of the same stride as the point arrays, so that one address serves both.
  uint32_t ring_head_[kMaxPoints + 1] = {};
  uint32_t dots_epoch_ = 0;
  // The frame loop's visits: the values of I and their slots, for the
  // count in force. A count of at most 400.5 makes at most 400 visits.
  struct FramePlan {
    float count = 0;
    int visits = 0;
    float i[kMaxPoints] = {};
    int16_t slot[kMaxPoints] = {};
    // The visit before this one to the same slot in the frame, or -1.
    int16_t earlier[kMaxPoints] = {};
    float i_after = 0;
    // Whether no slot is visited twice, and the lowest and highest slot
    // visited (a frame with visits only).
    bool once = true;
    int lowest = 1, highest = 0;
  } plan_;
  // A frame's angles, and their sines and cosines, by visit, where a slot
  // is visited twice (see FrameBody).
  float frame_angle_[kMaxPoints + 1] = {};
  double frame_sin_[kMaxPoints + 1] = {}, frame_cos_[kMaxPoints + 1] = {};
  // Where each slot is visited once: the angles of the last eight such
  // frames by slot, with their sines and cosines, a row a frame, the frame
  // memo_frames_ counts in row memo_frames_ % 8 (see FrameSines). Every
  // entry holds an angle's bits and that angle's SinCos, from the start:
  // those of +0. Index kMaxPoints + 1 is the slot above the highest, never
  // written. And the angles a frame finds in no row.
  static constexpr unsigned kMemoFrames = 8;
  struct SineMemo {
    uint32_t bits[kMemoFrames][kMaxPoints + 2];
    double sin[kMemoFrames][kMaxPoints + 2], cos[kMemoFrames][kMaxPoints + 2];
    int16_t miss_slot[kMaxPoints];
    float miss_angle[kMaxPoints];
    double miss_sin[kMaxPoints], miss_cos[kMaxPoints];
  } memo_;
  unsigned memo_frames_ = 0;
  int64_t sines_taken_ = 0, sines_reused_ = 0;
  int64_t frames_begun_ = 0;
  // options_.frame_limit as a plain number, and whether options_.frame_done
  // is set: the hot path reads them without the library's optional and
  // function.
  int64_t frame_limit_ = 0;
  bool calls_frame_done_ = false;
  int64_t ramp_swaps_ = 0;
  // The turn of the last frame under the frame cap; none before the first.
  std::optional<double> last_turn_s_;
  double frames_started_s_ = 0;
};

}  // namespace spiral
