/*
 * Routes frame expansion and frame comparison to the copy compiled for a CPU code level. The plain
 * entry points use the best level, looked up once; the ...At variants look up the level they are
 * given on each call. Comparison first reduces the two palettes to a table of recoloured
 * attributes, which the level's copy takes along with the pixels.
 */
#include "platform/frame/frame_scale.h"

namespace spiral {

// These specialisations are defined in another translation unit, one per level. They must be
// declared before kLevelCode takes their addresses, or the compiler would use the primary
// templates.
#define SPIRAL_DECLARE_LEVEL(L)                                                                   \
  template <>                                                                                     \
  void ExpandFrameScaledAtLevel<CodeLevel::L>(const FrameView&, const uint32_t*, void*, int, int, \
                                              const FrameChanges*);                               \
  template <>                                                                                     \
  void FindFrameChangesAtLevel<CodeLevel::L>(const FrameView&, const FrameView&,                  \
                                             const uint8_t(&)[kPaletteSize], FrameChanges*);
SPIRAL_DECLARE_LEVEL(kBaseline)
#ifdef SPIRAL_CODE_LEVELS
SPIRAL_DECLARE_LEVEL(kV2)
SPIRAL_DECLARE_LEVEL(kV3)
#endif
#undef SPIRAL_DECLARE_LEVEL

namespace {

struct LevelCode {
  void (*expand)(const FrameView&, const uint32_t*, void*, int, int, const FrameChanges*);
  void (*find_changes)(const FrameView&, const FrameView&, const uint8_t (&)[kPaletteSize],
                       FrameChanges*);
};

template <CodeLevel L>
constexpr LevelCode kLevelCode{ExpandFrameScaledAtLevel<L>, FindFrameChangesAtLevel<L>};

const LevelCode& CodeFor(CodeLevel level) {
  // Running a level the CPU lacks would hit illegal instructions, so such a request gets the
  // baseline. Without SPIRAL_CODE_LEVELS every level ends there.
  if (!CodeLevelRunnable(level)) level = CodeLevel::kBaseline;
  switch (level) {
#ifdef SPIRAL_CODE_LEVELS
    case CodeLevel::kV3:
      return kLevelCode<CodeLevel::kV3>;
    case CodeLevel::kV2:
      return kLevelCode<CodeLevel::kV2>;
#endif
    default:
      return kLevelCode<CodeLevel::kBaseline>;
  }
}

const LevelCode& Best() {
  static const LevelCode& best = CodeFor(BestCodeLevel());
  return best;
}

// 0xFF at each attribute whose palette entry differs between the two
// frames: every entry shows as a colour of its own, so an attribute shows
// another colour exactly there.
struct Recoloured {
  Recoloured(const Palette& now, const Palette& before) {
    // If only entry 3 changes, at[3] alone is 0xFF, and pixels of attribute 3 count as changed
    // though their attribute is the same.
    for (int i = 0; i < kPaletteSize; ++i) at[i] = now[i] == before[i] ? 0 : 0xFF;
  }
  alignas(16) uint8_t at[kPaletteSize];
};

}  // namespace

void ExpandFrameScaled(const FrameView& frame, const ColourTable& colours, void* dst,
                       int pitch_bytes, int scale, const FrameChanges* changes) {
  Best().expand(frame, colours.data(), dst, pitch_bytes, scale, changes);
}

void FindFrameChanges(const FrameView& now, const FrameView& before, FrameChanges* changes) {
  // The temporary table lives until this call returns, so find_changes must not keep a reference
  // to it.
  Best().find_changes(now, before, Recoloured(*now.palette, *before.palette).at, changes);
}

void ExpandFrameScaledAt(CodeLevel level, const FrameView& frame, const ColourTable& colours,
                         void* dst, int pitch_bytes, int scale, const FrameChanges* changes) {
  CodeFor(level).expand(frame, colours.data(), dst, pitch_bytes, scale, changes);
}

void FindFrameChangesAt(CodeLevel level, const FrameView& now, const FrameView& before,
                        FrameChanges* changes) {
  CodeFor(level).find_changes(now, before, Recoloured(*now.palette, *before.palette).at, changes);
}

}  // namespace spiral
