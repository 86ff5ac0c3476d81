// SIGINT and SIGTERM as a request to end: they are blocked in every thread
// and taken by a watcher thread, which asks the program to end cleanly.
#pragma once

#include <functional>
#include <thread>

namespace spiral {

class SignalWatcher {
 public:
  // Blocks SIGINT and SIGTERM in the calling thread and every thread it
  // starts from now on. Call first thing in main.
  static void BlockTerminationSignals();

  explicit SignalWatcher(std::function<void()> on_signal);
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  std::thread thread_;
};

}  // namespace spiral
