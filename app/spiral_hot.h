// The frame loop with everything it runs on every frame: the point step,
// the dots and the circles, written once and compiled for each code level
// by app/spiral_level.cpp. Every function here, and every inline function
// it calls, is instantiated with the level's own `Unit`, a type local to
// that level's file: the copies are local to it, so that no level leaves a
// copy of a shared inline function behind for another level's code to pick
// up, whatever the optimisation. Every function here is also always inlined
// into the level's flattened entry points.
#pragma once

#include <cmath>

#include "app/spiral.h"
#include "services/sincos.h"

namespace spiral {

namespace hot {
template <class Unit>
[[gnu::always_inline]] inline double Sgn(double v) {
  return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}
}  // namespace hot

template <class Unit>
inline void Spiral::FrameBody() {
  Events& ev = events_;
  ev.EventCheck<Unit>();
  if (frames_begun_ >= frame_limit_) {
    QuitOnF10();  // ends here, as an F10 noticed at this check would
  }
  if (options_.max_fps > 0) PaceFrame();
  ++frames_begun_;
  FrameCount = static_cast<float>(static_cast<double>(FrameCount) + 1);
  ev.EventCheck<Unit>();
  // I = PointCount; while I >= 1: step slot round(I), I = I - 1. The
  // count never changes after start-up, so the values I takes and the slots
  // they round to are worked out once and replayed.
  if (!(plan_.count == PointCount)) PlanFrame();
  // Nothing that can run at a check inside a frame (the rate display, the
  // F10 end) sets a window or a mode, so the mapping is looked at once.
  FollowMapping<Unit>();
  const int visits = plan_.visits;
  // Nothing that can run at a check changes PiValue, so its ninetieth is
  // the same double all frame; and the tally's working copy stays in a
  // register (see StepBody).
  const double angle_step = static_cast<double>(PiValue) / 90;
  float tally = PointTally;
  // A step's cos and sin depend on nothing but the angle it reads, its
  // slot's: nothing that can run at a check touches the angles, and a step
  // only adds PiValue / 90 to its own. So the angles of the whole frame are
  // known before it starts, and their cosines and sines are taken all at
  // once: straight from the slots' angles when each slot is visited once,
  // else visit by visit, a slot visited again in the same frame (as with a
  // fractional count) reading what its earlier visit left.
  if (plan_.once) {
    const unsigned row = FrameSines<Unit>();
    const double* sin_a = memo_.sin[row];
    const double* cos_a = memo_.cos[row];
    for (int n = 0; n < visits; ++n) {
      I = plan_.i[n];
      const int s = plan_.slot[n];
      StepBody<Unit>(ev, s, cos_a[s], sin_a[s], angle_step, tally);
    }
  } else {
    for (int n = 0; n < visits; ++n) {
      const int earlier = plan_.earlier[n];
      frame_angle_[n] =
          earlier < 0 ? Angle[plan_.slot[n]]
                      : static_cast<float>(static_cast<double>(frame_angle_[earlier]) + angle_step);
    }
    SinCosBatch<Unit>(frame_angle_, frame_sin_, frame_cos_, visits);
    for (int n = 0; n < visits; ++n) {
      I = plan_.i[n];
      StepBody<Unit>(ev, plan_.slot[n], frame_cos_[n], frame_sin_[n], angle_step, tally);
    }
  }
  I = plan_.i_after;
  if (calls_frame_done_) FrameDone();
}

// The cosines and sines of the angles of slots plan_.lowest to
// plan_.highest, each visited once in the frame, into a row of memo_;
// returns the row.
//
// A slot's angle starts seven angle steps (14 degrees) beyond the one below
// it and grows by the same single, PiValue / 90, at every step, whatever
// else happens. The two sums round differently at first, but once the
// angles have crossed into coarser binades the roundings pull the
// trajectories together, and from then on slot s's angle is, bit for bit,
// the one slot s + 1 had seven frames before (for about a third of the
// steps at 40,000 frames of 400 points, two thirds at 100,000 and more than
// nine tenths at 1,000,000). So memo_ keeps the last eight frames' angles,
// with their cosines and sines, and an angle whose bits are those of the
// slot above seven frames earlier takes that slot's cosine and sine: the
// same argument to the same function, the same result. Comparing bits
// keeps -0 and +0 apart. The rest are taken all at once.
template <class Unit>
inline unsigned Spiral::FrameSines() {
  const unsigned row = memo_frames_ & (kMemoFrames - 1);
  const unsigned lagged = (memo_frames_ + 1) & (kMemoFrames - 1);  // seven frames ago
  ++memo_frames_;
  const int lowest = plan_.lowest, highest = plan_.highest;
  uint32_t* bits = memo_.bits[row];
  double* sin_out = memo_.sin[row];
  double* cos_out = memo_.cos[row];
  // The slot above's, seven frames ago: index s + 1 of the lagged row.
  const uint32_t* bits_above = memo_.bits[lagged] + 1;
  const double* sin_above = memo_.sin[lagged] + 1;
  const double* cos_above = memo_.cos[lagged] + 1;
  // A slot whose bits are those kept for the slot above takes its pair;
  // the rest are listed, and their pairs are written once taken. Hits and
  // misses come in runs of three slots or so, and the branch this takes
  // costs less than copying every slot's pair whatever its bits (a run of
  // 40,000 frames about 2 % less).
  int misses = 0;
  for (int s = lowest; s <= highest; ++s) {
    const float angle = Angle[s];
    const uint32_t b = __builtin_bit_cast(uint32_t, angle);
    bits[s] = b;
    if (b == bits_above[s]) {
      sin_out[s] = sin_above[s];
      cos_out[s] = cos_above[s];
    } else {
      memo_.miss_slot[misses] = static_cast<int16_t>(s);
      memo_.miss_angle[misses] = angle;
      ++misses;
    }
  }
  SinCosBatch<Unit>(memo_.miss_angle, memo_.miss_sin, memo_.miss_cos, misses);
  for (int m = 0; m < misses; ++m) {
    const int s = memo_.miss_slot[m];
    sin_out[s] = memo_.miss_sin[m];
    cos_out[s] = memo_.miss_cos[m];
  }
  sines_taken_ += misses;
  sines_reused_ += highest - lowest + 1 - misses;
  return row;
}

// PlotPoint in full. It makes no event check of its own: it runs only
// inside a point step, whose one check, made where the step begins, stands
// for those of all its statements (see StepBody).
template <class Unit>
inline void Spiral::Plot(float x, float y, float z, float colour) {
  const float sx = ProjectX<Unit>(x, y, z);
  const float sy = ProjectY<Unit>(x, y, z);
  if (sx > -320 && sx < 319 && sy > -240 && sy < 239) {
    float r = static_cast<float>(std::floor((static_cast<double>(y) + 20) / 10));
    if (r < 0) r = 0;
    const double weight = (static_cast<double>(r) + 1) * (static_cast<double>(r) + 1);
    PointTally = static_cast<float>(weight + static_cast<double>(PointTally));
    // The colour is always a whole number here (0, or a floor clamped to 1..15),
    // so it converts exactly.
    screen_.DrawCircle<Unit>(sx, sy, r, static_cast<int16_t>(colour));
  }
}

// PlotPoint for the new dot of a step, noting in `dot` where it went.
template <class Unit>
inline void Spiral::PlotDraw(float x, float y, float z, float colour, TrailDot& dot, float& tally) {
  const float sx = ProjectX<Unit>(x, y, z);
  const float sy = ProjectY<Unit>(x, y, z);
  if (sx > -320 && sx < 319 && sy > -240 && sy < 239) {
    float r = static_cast<float>(std::floor((static_cast<double>(y) + 20) / 10));
    if (r < 0) r = 0;
    if (r <= circles::kStampedRadius) [[likely]] {
      PointTally = tally = AddDotWeight<Unit>(tally, static_cast<int32_t>(r));
    } else {
      const double weight = (static_cast<double>(r) + 1) * (static_cast<double>(r) + 1);
      PointTally = tally = static_cast<float>(weight + static_cast<double>(tally));
    }
    const int32_t at =
        screen_.DrawDot<Unit>(sx, sy, r, static_cast<int16_t>(colour), /*whole_radius=*/true);
    static_assert(kRedraw == -1, "DrawDot's mark of a circle not stored whole");
    dot.at = at;
    dot.radius = static_cast<int32_t>(r);  // 0..4 whenever the dot was stored whole
  } else {
    dot.at = kNotDrawn;
  }
}

// PlotPoint for the wipe: the dot's own x and y, its height z and colour 0.
// The projection, the edge test and the radius follow from x, y and z
// alone, and the same mapping puts the same circle at the same place, so a
// dot stored whole is wiped by storing black at its offset, with the tally
// PlotPoint adds.
template <class Unit>
inline void Spiral::PlotWipe(const TrailDot& dot, float z, float& tally) {
  if (dot.at == kRedraw) {
    Plot<Unit>(dot.x, dot.y, z, 0);
    tally = PointTally;
    return;
  }
  if (dot.at == kNotDrawn) return;
  PointTally = tally = AddDotWeight<Unit>(tally, dot.radius);
  screen_.StampDot<Unit>(dot.at, dot.radius, 0);
}

// One pass of the trail loop, for K = k: position k takes position k - 1.
template <class Unit, int k>
inline void Spiral::ShiftTrail(float (&radius)[kTrail + 1], float (&angle)[kTrail + 1],
                               float (&height)[kTrail + 1]) {
  K = static_cast<float>(k);
  radius[k] = radius[k - 1];
  angle[k] = angle[k - 1];
  height[k] = height[k - 1];
}

// One event check for the whole step, made where it begins, instead of one
// before each of its statements and those of its PlotPoint calls: what the
// checks inside a step would dispatch (the rate display, the F10 end, a
// pause, the window's servicing) waits at most one step, to the boundary
// with the next, where the program checks as well; the screen and every
// value are then those of a whole number of steps (FIDELITY.md, "Event
// checks"). Only a radius bounce checks again inside the step, in the ramp
// swap, as the ramp loaders do before each entry.
//
// Nothing the step runs but the ramp swap is code that could see its
// working values half-way, and the ramp swap and whatever it dispatches
// (the rate display, the F10 end) read or write none of the point arrays,
// the working values, K or PiValue. So the step keeps what it has read in
// locals; every statement still stores its result, rounded as it was.
//
// cos_a and sin_a are the cosine and sine of Angle[s] as the step finds it,
// correctly rounded to double (services/sincos.h).
template <class Unit>
inline void Spiral::StepBody(Events& ev, int s, double cos_a, double sin_a, double angle_step,
                             float& tally) {
  // tally is PointTally, kept where the compiler need not load it again
  // after each of the step's pixel stores (which may alias anything): it is
  // stored to PointTally with every change, and read back after whatever
  // may have changed it (a handler, the general drawing path).
  if (ev.EventCheck<Unit>()) tally = PointTally;
  float(&trail_radius)[kTrail + 1] = TrailRadius[s];
  float(&trail_angle)[kTrail + 1] = TrailAngle[s];
  float(&trail_height)[kTrail + 1] = TrailHeight[s];
  const unsigned head = ring_head_[s];
  TrailDot* dot_at = &rings_[s].dot[head];
  // Kept in a register (or one stack slot) for the whole step: without
  // this the compiler works the address out afresh at every use.
  asm("" : "+r"(dot_at));
  TrailDot& dot = *dot_at;

  // Wipe the oldest trail dot.
  // WipeX = TrailRadius(s, 4) * cos(TrailAngle(s, 4)) and WipeY likewise
  // with sin: the same radius and angle gave DrawX and DrawY when this trail
  // position was drawn, four steps of this point ago, so the values kept
  // from then are the very same singles.
  WipeX = dot.x;
  WipeY = dot.y;
  const float wipe_z = WipeZ = trail_height[4];
  WipeColour = 0;
  PlotWipe<Unit>(dot, wipe_z, tally);

  // Draw the current position; its dot takes the wiped one's place in the
  // ring.
  const float radius = Radius[s], angle = Angle[s];
  const float draw_x = DrawX = static_cast<float>(static_cast<double>(radius) * cos_a);
  const float draw_y = DrawY = static_cast<float>(static_cast<double>(radius) * sin_a);
  const float height = Height[s];
  DrawZ = height;
  float colour = static_cast<float>(std::floor((static_cast<double>(draw_y) * 4 + 40) / 5));
  DrawColour = colour;
  if (!(colour > 1)) DrawColour = colour = 1;
  if (colour >= 15) DrawColour = colour = 15;
  PlotDraw<Unit>(draw_x, draw_y, height, colour, dot, tally);
  dot.x = draw_x;
  dot.y = draw_y;
  ring_head_[s] = (head + 1) % kTrail;

  // Record the position in the trail: K = 4, 3, 2, three statements each.
  ShiftTrail<Unit, 4>(trail_radius, trail_angle, trail_height);
  ShiftTrail<Unit, 3>(trail_radius, trail_angle, trail_height);
  ShiftTrail<Unit, 2>(trail_radius, trail_angle, trail_height);
  K = 1;  // where the loop leaves it
  trail_radius[1] = radius;
  trail_angle[1] = angle;
  trail_height[1] = height;

  // Move radially; a bounce reverses every point's radial step.
  const float new_radius = Radius[s] =
      static_cast<float>(static_cast<double>(radius) + static_cast<double>(RadiusStep[s]));
  if (std::fabs(static_cast<double>(new_radius)) > 20) [[unlikely]] {
    Radius[s] = static_cast<float>(hot::Sgn<Unit>(new_radius) * 20);
    const float limit = PointCount;  // read once
    for (K = 1; K <= limit; K = static_cast<float>(static_cast<double>(K) + 1))
      RadiusStep[Slot<Unit>(K)] = -RadiusStep[Slot<Unit>(K)];
    SwapRamp();
    tally = PointTally;
  }

  // Advance the angle by PiValue / 90.
  Angle[s] = static_cast<float>(static_cast<double>(angle) + angle_step);

  // Move vertically; a bounce turns this point alone.
  const float new_height = Height[s] =
      static_cast<float>(static_cast<double>(height) + static_cast<double>(HeightStep[s]));
  if (std::fabs(static_cast<double>(new_height)) > 30) {
    Height[s] = static_cast<float>(hot::Sgn<Unit>(new_height) * 30);
    HeightStep[s] = -HeightStep[s];
  }
}

}  // namespace spiral
