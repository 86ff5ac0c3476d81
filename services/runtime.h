// The services the animation runs on, wired to one backend.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/backend.h"
#include "platform/timing/tick_clock.h"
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
  // Asks the program to end as after a fatal error with this message (the
  // display is gone), the same way. Any thread.
  void RequestFailure(const std::string& message);
  Backend& backend() { return backend_; }

#if SPIRAL_NO_THREADS
  // In a build without threads (a web page) no clock or window thread can
  // raise the backend's attention while frames run, so the frame loop calls
  // this after each frame, and about once a millisecond, counted in frames,
  // it does: the next event check then calls the backend's Service, which
  // runs the clock and the keys and lets the page have its turn.
  void FrameDone() {
    if (--frames_to_poll_ == 0) [[unlikely]]
      PollBackend();
  }
#endif

  Screen screen;
  Events events;
  Keyboard keyboard;
  Program program;
  LineInput input;

 private:
#if SPIRAL_NO_THREADS
  void PollBackend();
  uint32_t frames_between_polls_ = 1;
  uint32_t frames_to_poll_ = 1;
  int64_t last_poll_ns_ = 0;
#endif
  // Ends the program as asked: after a failure if one was reported.
  [[noreturn]] void EndAsRequested();

  TickClock& clock_;
  Backend& backend_;
  std::mutex failure_mutex_;
  std::string failure_;  // under failure_mutex_
};

}  // namespace spiral
