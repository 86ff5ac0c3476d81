/*
 * Names the code levels and picks the best by asking the CPU about each, keeping the answer for
 * the process.
 */
#include "platform/code_level.h"

namespace spiral {

const char* CodeLevelName(CodeLevel level) {
  switch (level) {
    case CodeLevel::kBaseline:
      return "x86-64";
    case CodeLevel::kV2:
      return "x86-64-v2";
    case CodeLevel::kV3:
      return "x86-64-v3";
  }
  return "?";
}

bool CodeLevelRunnable(CodeLevel level) {
  if (level == CodeLevel::kBaseline) return true;
#if defined(SPIRAL_CODE_LEVELS) && (defined(__x86_64__) || defined(_M_X64))
  __builtin_cpu_init();
  if (level == CodeLevel::kV2) return __builtin_cpu_supports("x86-64-v2");
  if (level == CodeLevel::kV3) return __builtin_cpu_supports("x86-64-v3");
#endif
  // Without SPIRAL_CODE_LEVELS, or off x86-64, levels above the baseline end here, so
  // BestCodeLevel gives kBaseline.
  return false;
}

CodeLevel BestCodeLevel() {
  static const CodeLevel best = [] {
    // Tries 2, then 1; 0 is the baseline, which needs no test.
    for (int l = kCodeLevels - 1; l > 0; --l)
      if (CodeLevelRunnable(static_cast<CodeLevel>(l))) return static_cast<CodeLevel>(l);
    return CodeLevel::kBaseline;
  }();
  return best;
}

}  // namespace spiral
