// The services the animation runs on, wired to one backend.
#pragma once

#include <functional>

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
  // toggle_recording, if given, is what F9 in the window calls (any thread).
  Runtime(Backend& backend, TickClock& clock, std::function<void()> toggle_recording = nullptr);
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
