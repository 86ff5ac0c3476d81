/*
 * Lets a thread sleep until it is woken or timed out; a Wake that comes first stays in woken_ and
 * ends the next Wait at once.
 */
#include "platform/headless.h"

#include <unistd.h>

#include <chrono>

namespace spiral {

void HeadlessBackend::Wait(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return woken_; });
  // Several wakes before this count as one.
  woken_ = false;
}

void HeadlessBackend::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
  }
  cv_.notify_all();
}

bool HeadlessBackend::Redirected() {
  return !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
}

}  // namespace spiral
