// The services the animation runs on, wired to one backend.
#pragma once

#include "platform/backend.h"
#include "platform/clock.h"
#include "services/events.h"
#include "services/keyboard.h"
#include "services/line_input.h"
#include "services/program.h"
#include "services/screen.h"

namespace spiral {

class Runtime {
 public:
  Runtime(Backend& backend, TickClock& clock);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The graphics mode, or the fatal error "Illegal function call" (with the
  // display's reason on standard error).
  void EnterGraphicsMode();
  // Asks the program to end at the next event check, or at once if it is
  // waiting for a key (a signal, the window closing). Any thread.
  void RequestQuit();
  Backend& backend() { return backend_; }

  Screen screen;
  Events events;
  Keyboard keyboard;
  Program program;
  LineInput input;

 private:
  TickClock& clock_;
  Backend& backend_;
};

}  // namespace spiral
