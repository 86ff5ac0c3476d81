#include "platform/frame/frame_scale.h"

namespace spiral {

#define SPIRAL_DECLARE_LEVEL(L)                                                                 \
  template <>                                                                                   \
  void ExpandFrameScaledAtLevel<CodeLevel::L>(const FrameView&, const ColourTable&, void*, int, \
                                              int, const FrameChanges*);                        \
  template <>                                                                                   \
  void FindFrameChangesAtLevel<CodeLevel::L>(const FrameView&, const FrameView&, FrameChanges*);
SPIRAL_DECLARE_LEVEL(kBaseline)
#ifdef SPIRAL_CODE_LEVELS
SPIRAL_DECLARE_LEVEL(kV2)
SPIRAL_DECLARE_LEVEL(kV3)
#endif
#undef SPIRAL_DECLARE_LEVEL

namespace {

struct LevelCode {
  void (*expand)(const FrameView&, const ColourTable&, void*, int, int, const FrameChanges*);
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

void ExpandFrameScaled(const FrameView& frame, const ColourTable& colours, void* dst,
                       int pitch_bytes, int scale, const FrameChanges* changes) {
  Best().expand(frame, colours, dst, pitch_bytes, scale, changes);
}

void FindFrameChanges(const FrameView& now, const FrameView& before, FrameChanges* changes) {
  Best().find_changes(now, before, changes);
}

void ExpandFrameScaledAt(CodeLevel level, const FrameView& frame, const ColourTable& colours,
                         void* dst, int pitch_bytes, int scale, const FrameChanges* changes) {
  CodeFor(level).expand(frame, colours, dst, pitch_bytes, scale, changes);
}

void FindFrameChangesAt(CodeLevel level, const FrameView& now, const FrameView& before,
                        FrameChanges* changes) {
  CodeFor(level).find_changes(now, before, changes);
}

}  // namespace spiral
