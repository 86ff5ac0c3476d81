// A sleep that another thread can end early: the waits of the main thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace spiral {

class Waiter {
 public:
  // Sleeps until Wake is called or timeout_ms passes; a Wake that came
  // before the call ends it at once.
  void Wait(int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0),
                 [this] { return woken_; });
    woken_ = false;
  }
  void Wake() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      woken_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
};

}  // namespace spiral
