// The backend of a run, from the backends this build has.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace spiral {

struct BackendConfig {
  bool headless = false;    // no window: the screen in memory, keys from a script
  int scale = 0;            // window scale; 0 picks the largest that fits the desktop
  bool fullscreen = false;  // start in fullscreen
};

// The headless backend when asked for, otherwise the platform's own display.
// A build without one gives a backend whose Open fails with the reason.
std::unique_ptr<Backend> MakeBackend(const BackendConfig& config);

}  // namespace spiral
