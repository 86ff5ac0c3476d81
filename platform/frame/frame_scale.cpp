#include "platform/frame/frame_scale.h"

#include <algorithm>
#include <array>

#include "platform/frame/frame_convert.h"

namespace spiral {

void PaletteArgb(const Palette& palette, uint32_t (&argb)[kPaletteSize]) {
  const std::array<uint32_t, kPaletteSize> colours = ArgbColours(palette);
  std::copy(colours.begin(), colours.end(), argb);
}

#define SPIRAL_DECLARE_LEVEL(L)                                                  \
  template <>                                                                    \
  void ExpandFrameScaledAtLevel<CodeLevel::L>(const FrameView&, void*, int, int, \
                                              const FrameChanges*);              \
  template <>                                                                    \
  void FindFrameChangesAtLevel<CodeLevel::L>(const FrameView&, const FrameView&, FrameChanges*);
SPIRAL_DECLARE_LEVEL(kBaseline)
#ifdef SPIRAL_CODE_LEVELS
SPIRAL_DECLARE_LEVEL(kV2)
SPIRAL_DECLARE_LEVEL(kV3)
#endif
#undef SPIRAL_DECLARE_LEVEL

namespace {

struct LevelCode {
  void (*expand)(const FrameView&, void*, int, int, const FrameChanges*);
  void (*find_changes)(const FrameView&, const FrameView&, FrameChanges*);
};

template <CodeLevel L>
constexpr LevelCode kLevelCode{ExpandFrameScaledAtLevel<L>, FindFrameChangesAtLevel<L>};

const LevelCode& CodeFor(CodeLevel level) {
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

}  // namespace

void ExpandFrameScaled(const FrameView& frame, void* dst, int pitch_bytes, int scale,
                       const FrameChanges* changes) {
  Best().expand(frame, dst, pitch_bytes, scale, changes);
}

void FindFrameChanges(const FrameView& now, const FrameView& before, FrameChanges* changes) {
  Best().find_changes(now, before, changes);
}

void ExpandFrameScaledAt(CodeLevel level, const FrameView& frame, void* dst, int pitch_bytes,
                         int scale, const FrameChanges* changes) {
  CodeFor(level).expand(frame, dst, pitch_bytes, scale, changes);
}

void FindFrameChangesAt(CodeLevel level, const FrameView& now, const FrameView& before,
                        FrameChanges* changes) {
  CodeFor(level).find_changes(now, before, changes);
}

}  // namespace spiral
