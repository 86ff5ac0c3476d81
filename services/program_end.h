// How the program ends: a ProgramEnd is thrown and caught in main, so that
// every path unwinds and the display is restored on the way out.
#pragma once

#include <string>

namespace spiral {

inline constexpr int kExitNormal = 0;     // F10, the window closed, --frames reached
inline constexpr int kExitFatal = 1;      // a fatal error such as "Illegal function call"
inline constexpr int kExitUsage = 2;      // a bad command line
inline constexpr int kExitKeysEnded = 3;  // headless: the key script ended while a key was awaited

struct ProgramEnd {
  int status = kExitNormal;
  std::string message;  // for standard error; empty for a normal end
};

}  // namespace spiral
