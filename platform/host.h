// What the services need of a backend besides the display: its event pump,
// a way to sleep until something happens, and the beep.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/display.h"
#include "platform/keys.h"

namespace spiral {

// How a backend reaches the services it serves; given once, before the
// program starts.
struct HostLinks {
  KeySink* keys = nullptr;              // where key presses go
  std::function<void(uint32_t)> raise;  // raise activity bits (any thread)
  std::function<void()> request_quit;   // the window closed (any thread)
  FrameView frame{nullptr, nullptr};    // what a present shows
};

class Host {
 public:
  virtual ~Host() = default;
  virtual void Bind(const HostLinks& links) = 0;
  // Main thread, from the event check's slow path: handle what the backend
  // has pending (window events, keys, a present that is due).
  virtual void Service() = 0;
  // Main thread: show the frame if it is due, then sleep until something may
  // have happened (a key, a window event) or timeout_ms passes, and handle
  // it. Never a busy wait.
  virtual void Wait(int timeout_ms) = 0;
  // Any thread: end a Wait early.
  virtual void Wake() = 0;
  // A short tone where audio exists, nothing otherwise.
  virtual void Beep() = 0;
  // True if standard input or output is not a terminal (fatal errors then
  // do not wait for a key).
  virtual bool Redirected() = 0;
};

}  // namespace spiral
