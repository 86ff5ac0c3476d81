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
  // Where the picture goes: a window of its own (the default), or a window
  // someone else made, as a screensaver or a wallpaper is given one.
  enum class Into { kOwnWindow, kRootWindow, kWindowId };

  bool headless = false;
  Into into = Into::kOwnWindow;                 // -root, -window-id ID, $XSCREENSAVER_WINDOW
  uint64_t window_id = 0;                       // with kWindowId
  std::optional<float> count;                   // --count N, read as the prompt reads it
  std::optional<std::vector<ScriptStep>> keys;  // --keys, parsed
  std::optional<int64_t> frames;                // --frames N
  std::string screenshot;                       // --screenshot FILE
  std::string record;                           // --record FILE
  std::string report;                           // --report FILE, "-" for standard output
  double fps = 0;                               // --fps N, 0 = uncapped
  int scale = 0;                                // --scale N, 0 = fit the desktop
  bool fullscreen = false;
  bool help = false;
  bool version = false;
};

// Parses argv, and the screensaver's XSCREENSAVER_WINDOW (saver_window, or
// nullptr when it is not set): a screensaver gives its window that way. On a
// bad option returns nullopt with a one-line *error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error,
                                    const char* saver_window = nullptr);

// True when the picture goes into a window someone else made: then the
// program asks nothing, shows --count points (400 if not given) and hides
// the pointer.
inline bool IntoForeignWindow(const Options& o) {
  return o.into != Options::Into::kOwnWindow;
}

std::string Usage();

}  // namespace spiral
