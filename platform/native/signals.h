// SIGHUP, SIGINT and SIGTERM as a request to end: they are blocked in every
// thread and taken by a watcher thread, which asks the program to end
// cleanly (a second one while it ends changes nothing). One that was
// ignored when the program started (nohup's SIGHUP) stays ignored. SIGPIPE
// is ignored. On Windows the console's Ctrl+C, Ctrl+Break and close, and
// logoff and shutdown, are those requests (native/win32/signals.cpp).
#pragma once

#include <functional>
#include <thread>

namespace spiral {

class SignalWatcher {
 public:
  // Blocks those of SIGHUP, SIGINT and SIGTERM that are not ignored in the
  // calling thread and every thread it starts from now on, and ignores
  // SIGPIPE. The first call counts: the program makes it before main
  // (early_start.cpp), and again first thing in main.
  static void BlockTerminationSignals();

  explicit SignalWatcher(std::function<void()> on_signal);
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  std::thread thread_;
};

}  // namespace spiral
