// The animation on the tests' fakes, so that the services and the animation
// can be timed without a window, a clock thread or a key script: the clock
// never ticks and no F10 comes, so every event check takes its fast path.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/spiral.h"
#include "tests/support/fakes.h"

namespace spiral::bench {

using testing::Rig;

// A rig and an animation that has been through start-up with count typed at
// the prompt. Both live on the heap: the screen alone is 300 KB.
struct StartedSpiral {
  std::unique_ptr<Rig> rig;
  std::unique_ptr<Spiral> app;
};

inline StartedSpiral StartSpiral(std::string_view count) {
  StartedSpiral s;
  s.rig = std::make_unique<Rig>();
  s.rig->TypeText(std::string(count) + "\n");
  s.app = std::make_unique<Spiral>(s.rig->rt);
  s.app->StartUp();
  return s;
}

}  // namespace spiral::bench
