// The x86-64 code levels the hot paths are built for, and the one this
// machine runs. The frame loop, the bare benchmark kernel and the window's
// frame expansion are each compiled once per level; the best level the CPU
// supports is picked once, at start-up.
#pragma once

#include <cstdint>

namespace spiral {

enum class CodeLevel : uint8_t {
  kBaseline,  // any x86-64 (SSE2), and the only level of other machines
  kV2,        // x86-64-v2: SSE4.2, POPCNT (SSE4.1's roundsd for floor)
  kV3,        // x86-64-v3: AVX2, BMI2 (FMA too, but nothing here fuses)
};

inline constexpr int kCodeLevels = 3;

// "x86-64", "x86-64-v2" or "x86-64-v3".
const char* CodeLevelName(CodeLevel level);

// Whether the build has this level's copies of the hot paths and this CPU
// can run them. The baseline is always runnable.
bool CodeLevelRunnable(CodeLevel level);

// The highest runnable level, worked out on the first call.
CodeLevel BestCodeLevel();

}  // namespace spiral
