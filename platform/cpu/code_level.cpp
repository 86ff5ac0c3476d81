#include "platform/cpu/code_level.h"

#if defined(SPIRAL_CODE_LEVELS) && defined(__clang__) && defined(__x86_64__)
#include <cpuid.h>
#endif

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

#if defined(SPIRAL_CODE_LEVELS) && defined(__clang__) && defined(__x86_64__)
namespace {

// clang 14 cannot name the x86-64 levels, nor all of their features, in
// __builtin_cpu_supports: the feature bits are read from cpuid instead.
bool CpuRunsLevel(CodeLevel level) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const unsigned leaf1_c = c;
  const unsigned ext_c = __get_cpuid(0x80000001, &a, &b, &c, &d) != 0 ? c : 0;
  const auto has = [](unsigned reg, int bit) { return ((reg >> bit) & 1U) != 0; };
  // SSE3, SSSE3, CMPXCHG16B, SSE4.1, SSE4.2, POPCNT, LAHF/SAHF.
  const bool v2 = has(leaf1_c, 0) && has(leaf1_c, 9) && has(leaf1_c, 13) && has(leaf1_c, 19) &&
                  has(leaf1_c, 20) && has(leaf1_c, 23) && has(ext_c, 0);
  if (level == CodeLevel::kV2) return v2;
  const unsigned leaf7_b = __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 ? b : 0;
  // AVX is usable only if the system saves the vector registers (XCR0).
  bool os_saves_avx = false;
  if (has(leaf1_c, 27)) {
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    os_saves_avx = (lo & 6U) == 6U;
  }
  // FMA, MOVBE, AVX, F16C; BMI1, AVX2, BMI2; LZCNT.
  return v2 && os_saves_avx && has(leaf1_c, 12) && has(leaf1_c, 22) && has(leaf1_c, 28) &&
         has(leaf1_c, 29) && has(leaf7_b, 3) && has(leaf7_b, 5) && has(leaf7_b, 8) && has(ext_c, 5);
}

}  // namespace
#endif

bool CodeLevelRunnable(CodeLevel level) {
  if (level == CodeLevel::kBaseline) return true;
#if defined(SPIRAL_CODE_LEVELS) && defined(__clang__) && defined(__x86_64__)
  return CpuRunsLevel(level);
#elif defined(SPIRAL_CODE_LEVELS) && (defined(__x86_64__) || defined(_M_X64))
  __builtin_cpu_init();
  if (level == CodeLevel::kV2) return __builtin_cpu_supports("x86-64-v2");
  if (level == CodeLevel::kV3) return __builtin_cpu_supports("x86-64-v3");
#endif
  return false;
}

CodeLevel BestCodeLevel() {
  static const CodeLevel best = [] {
    for (int l = kCodeLevels - 1; l > 0; --l)
      if (CodeLevelRunnable(static_cast<CodeLevel>(l))) return static_cast<CodeLevel>(l);
    return CodeLevel::kBaseline;
  }();
  return best;
}

}  // namespace spiral
