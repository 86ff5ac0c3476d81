// What a build without a window backend offers instead of one: the graphics
// screen cannot be shown, which ends the program the way a missing display
// does.
#pragma once

#include "platform/headless/headless_backend.h"

namespace spiral {

class NoDisplayBackend : public HeadlessBackend {
 public:
  bool Open(std::string* why) override {
    if (why) *why = "this build of spiral has no window; run it with --headless";
    return false;
  }
};

}  // namespace spiral
