// The command line. With no options the program runs in a window exactly
// as it always did; the options serve the platform and automation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/script/key_script.h"

namespace spiral {

struct Options {
  bool headless = false;
  std::optional<std::vector<ScriptStep>> keys;  // --keys, parsed
  std::optional<int64_t> frames;                // --frames N
  std::string screenshot;                       // --screenshot FILE
  std::string record;                           // --record FILE
  double fps = 0;                               // --fps N, 0 = uncapped
  int scale = 0;                                // --scale N, 0 = fit the desktop
  bool fullscreen = false;
  bool help = false;
  bool version = false;
};

// Parses argv. On a bad option returns nullopt with a one-line *error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

std::string Usage();

}  // namespace spiral
