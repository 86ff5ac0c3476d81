// A frame as 32-bit pixels at a whole-number scale, for a window's surface
// or texture or a page's canvas: each attribute through a colour table
// (platform/frame/colours.h) and each pixel as a scale x scale block, in one
// pass, so that nothing downstream scales; and where two frames differ, so
// that only that is written again. Vectorised where the CPU allows, at the
// code level picked at start-up (platform/cpu/code_level.h).
#pragma once

#include "platform/cpu/code_level.h"
#include "platform/frame/colours.h"
#include "platform/frame/frame.h"

namespace spiral {

inline constexpr int kMaxFrameScale = 16;

// Where a frame differs from the one before it, in blocks of kChangeBlock
// columns of a row: block k of row y (columns kChangeBlock * k to
// kChangeBlock * (k + 1) - 1) is set, as bit k % 64 of blocks[y][k / 64],
// when it shows other colours in one frame than in the other. A set block
// may hold pixels that did not change; a clear one has none that did.
// Blocks of 8 columns are a 64-byte line of the window's buffer at scale 2.
inline constexpr int kChangeBlock = 8;
inline constexpr int kChangeBlocks = kScreenWidth / kChangeBlock;  // in a row
inline constexpr int kChangeWords = (kChangeBlocks + 63) / 64;
static_assert(kScreenWidth % kChangeBlock == 0 && 32 % kChangeBlock == 0 && kChangeBlock % 8 == 0);
struct FrameChanges {
  uint64_t blocks[kScreenHeight][kChangeWords];
  bool Set(int y, int k) const { return (blocks[y][k / 64] >> (k % 64) & 1) != 0; }
  // The box around every set block: columns [left, right), rows [top,
  // bottom); empty when nothing changed.
  int left = 0, right = 0, top = 0, bottom = 0;
  bool None() const { return top >= bottom; }
};

// Writes the frame's 640 * scale x 480 * scale pixels, each the value
// `colours` gives its attribute, in rows pitch_bytes apart; scale is 1 to
// kMaxFrameScale (others write nothing). With `changes`, only its set blocks
// are written, and the rest of dst is left as it was.
void ExpandFrameScaled(const FrameView& frame, const ColourTable& colours, void* dst,
                       int pitch_bytes, int scale, const FrameChanges* changes = nullptr);

// Finds where `now` shows other colours than `before`: a pixel whose
// attribute changed, or whose attribute's palette entry did. (The window
// and the GIF recorder both keep what changed by it.)
void FindFrameChanges(const FrameView& now, const FrameView& before, FrameChanges* changes);

// The same at one code level (the level must be runnable), for tests and
// benchmarks.
void ExpandFrameScaledAt(CodeLevel level, const FrameView& frame, const ColourTable& colours,
                         void* dst, int pitch_bytes, int scale,
                         const FrameChanges* changes = nullptr);
void FindFrameChangesAt(CodeLevel level, const FrameView& now, const FrameView& before,
                        FrameChanges* changes);

// One level's copies (platform/frame/frame_scale_level.cpp). They define
// nothing but these two and call no shared inline code, so they take the
// colour table as a plain array, and the attributes whose palette entry
// changed (0xFF at those, 0 elsewhere) worked out by the caller.
template <CodeLevel L>
void ExpandFrameScaledAtLevel(const FrameView& frame, const uint32_t* colours, void* dst,
                              int pitch_bytes, int scale, const FrameChanges* changes);
template <CodeLevel L>
void FindFrameChangesAtLevel(const FrameView& now, const FrameView& before,
                             const uint8_t (&recoloured)[kPaletteSize], FrameChanges* changes);

}  // namespace spiral
