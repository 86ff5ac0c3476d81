// The services the animation runs on, wired to one platform.
#pragma once

#include <mutex>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/timing/tick_clock.h"
#include "services/events.h"
#include "services/keyboard.h"
#include "services/line_input.h"
#include "services/program.h"
#include "services/screen.h"

namespace spiral {

class Runtime {
 public:
  // Binds the platform's backend to the services and starts its clock.
  explicit Runtime(Platform& platform);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The graphics mode, or the fatal error "Illegal function call" (with the
  // display's reason on standard error).
  void EnterGraphicsMode();
  // Asks the program to end at the next event check, or at once if it is
  // waiting for a key (a signal, the window closing). Any thread.
  void RequestQuit();
  // Asks the program to end as after a fatal error with this message (the
  // display is gone), the same way. Any thread.
  void RequestFailure(const std::string& message);
  Backend& backend() { return backend_; }

  Screen screen;
  Events events;
  Keyboard keyboard;
  Program program;
  LineInput input;

 private:
  // Ends the program as asked: after a failure if one was reported.
  [[noreturn]] void EndAsRequested();

  TickClock& clock_;
  Backend& backend_;
  std::mutex failure_mutex_;
  std::string failure_;  // under failure_mutex_
};

}  // namespace spiral
