// A frame as 32-bit ARGB pixels at a whole-number scale, for a streaming
// texture the size of the window's picture: each attribute through its
// palette entry and each pixel as a scale x scale block, in one pass, so
// that nothing downstream scales. Vectorised where the CPU allows, at the
// code level picked at start-up (platform/code_level.h).
#pragma once

#include "platform/code_level.h"
#include "platform/frame.h"

namespace spiral {

inline constexpr int kMaxFrameScale = 16;

// Writes the frame's 640 * scale x 480 * scale pixels as ARGB rows
// pitch_bytes apart; scale is 1 to kMaxFrameScale (others write nothing).
void ExpandFrameScaled(const FrameView& frame, void* dst, int pitch_bytes, int scale);

// The same at one code level (the level must be runnable), for tests and
// benchmarks.
void ExpandFrameScaledAt(CodeLevel level, const FrameView& frame, void* dst, int pitch_bytes,
                         int scale);

// One level's copy (platform/frame_scale_level.cpp).
template <CodeLevel L>
void ExpandFrameScaledAtLevel(const FrameView& frame, void* dst, int pitch_bytes, int scale);

}  // namespace spiral
