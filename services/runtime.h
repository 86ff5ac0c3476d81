// The services the animation runs on, wired to one backend.
#pragma once

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "services/events.h"
#include "services/keyboard.h"
#include "services/line_input.h"
#include "services/program.h"
#include "services/screen.h"

namespace spiral {

class Runtime {
 public:
  Runtime(Display& display, TickClock& clock, Host& host);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The graphics mode, or the fatal error "Illegal function call".
  void EnterGraphicsMode();
  Host& host() { return host_; }

  Screen screen;
  Events events;
  Keyboard keyboard;
  Program program;
  LineInput input;

 private:
  TickClock& clock_;
  Host& host_;
};

}  // namespace spiral
