// The frame loop and the point step for one code level. This file is
// compiled once per level, with that level's -march and SPIRAL_CODE_LEVEL
// naming it; everything the two entry points run each frame is this file's
// own copy (instantiated for ThisLevel, and so local to it) and inlined into
// them, and only calls that leave the hot path (the event dispatcher, the
// ramp swap, the general circle) go to the shared baseline code.
#include "app/spiral_hot.h"

#ifndef SPIRAL_CODE_LEVEL
#error "SPIRAL_CODE_LEVEL names the level this copy is compiled for"
#endif

namespace spiral {
namespace {
// What makes the inline code instantiated here this file's own.
struct ThisLevel {};
}  // namespace

template <>
[[gnu::flatten]] void FrameAtLevel<CodeLevel::SPIRAL_CODE_LEVEL>(Spiral& app) {
  app.FrameBody<ThisLevel>();
}

template <>
[[gnu::flatten]] void PointStepAtLevel<CodeLevel::SPIRAL_CODE_LEVEL>(Spiral& app, int s) {
  app.FollowMapping<ThisLevel>();
  double sin_a, cos_a;
  SinCos<ThisLevel>(app.Angle[s], &sin_a, &cos_a);
  float tally = app.PointTally;
  app.StepBody<ThisLevel>(app.events_, s, cos_a, sin_a, static_cast<double>(app.PiValue) / 90,
                          tally);
}

}  // namespace spiral
