// The frame loop and the point step for one code level. This file is
// compiled once per level, with that level's -march and SPIRAL_CODE_LEVEL
// naming it; everything the two entry points run each frame is inlined into
// them, and only calls that leave the hot path (the event dispatcher, the
// ramp swap, the general circle) go to the shared baseline code.
#include "app/spiral_hot.h"

#ifndef SPIRAL_CODE_LEVEL
#error "SPIRAL_CODE_LEVEL names the level this copy is compiled for"
#endif

namespace spiral {

template <>
[[gnu::flatten]] void FrameAtLevel<CodeLevel::SPIRAL_CODE_LEVEL>(Spiral& app) {
  app.FrameBody();
}

template <>
[[gnu::flatten]] void PointStepAtLevel<CodeLevel::SPIRAL_CODE_LEVEL>(Spiral& app, int s) {
  app.FollowMapping();
  app.StepBody(app.events_, s);
}

}  // namespace spiral
