/*
 * Hands a frame to the copy of the scaler built for one code level. Both entry points choose
 * through ExpandFor, which falls back to the baseline copy for a level this build does not have.
 */
#include "platform/frame_scale.h"

namespace spiral {

// Explicit specialisations must be declared before ExpandFor takes their addresses.
template <>
void ExpandFrameScaledAtLevel<CodeLevel::kBaseline>(const FrameView&, void*, int, int);
#ifdef SPIRAL_CODE_LEVELS
template <>
void ExpandFrameScaledAtLevel<CodeLevel::kV2>(const FrameView&, void*, int, int);
template <>
void ExpandFrameScaledAtLevel<CodeLevel::kV3>(const FrameView&, void*, int, int);
#endif

namespace {

using ExpandFn = void (*)(const FrameView&, void*, int, int);

ExpandFn ExpandFor(CodeLevel level) {
  switch (level) {
#ifdef SPIRAL_CODE_LEVELS
    case CodeLevel::kV3:
      return ExpandFrameScaledAtLevel<CodeLevel::kV3>;
    case CodeLevel::kV2:
      return ExpandFrameScaledAtLevel<CodeLevel::kV2>;
#endif
    default:
      return ExpandFrameScaledAtLevel<CodeLevel::kBaseline>;
  }
}

}  // namespace

void ExpandFrameScaled(const FrameView& frame, void* dst, int pitch_bytes, int scale) {
  // Chosen once, at the first call, and kept for the rest of the run.
  static const ExpandFn expand = ExpandFor(BestCodeLevel());
  expand(frame, dst, pitch_bytes, scale);
}

void ExpandFrameScaledAt(CodeLevel level, const FrameView& frame, void* dst, int pitch_bytes,
                         int scale) {
  // A level that cannot run here gets the baseline copy instead.
  ExpandFor(CodeLevelRunnable(level) ? level : CodeLevel::kBaseline)(frame, dst, pitch_bytes,
                                                                     scale);
}

}  // namespace spiral
