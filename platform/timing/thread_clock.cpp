/*
 * Calls on_tick from a thread of its own at deadlines all measured from one start time, until Stop
 * wakes and joins that thread.
 */
#include "platform/timing/thread_clock.h"

#include <chrono>

namespace spiral {

int64_t ThreadClock::TickDeadlineNs(int64_t n) {
  // In 64 bits the product would overflow after about 140,000 ticks, a little over two hours.
  return static_cast<int64_t>(static_cast<__int128>(n) * 65536 * 1000000000 / 1193182);
}

void ThreadClock::Start(TickFn on_tick) {
  Stop();
  on_tick_ = std::move(on_tick);
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void ThreadClock::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ThreadClock::Run() {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  for (int64_t n = 1;; ++n) {
    const auto deadline = start + std::chrono::nanoseconds(TickDeadlineNs(n));
    if (cv_.wait_until(lock, deadline, [this] { return stop_; })) return;
    // A late wake-up delivers the ticks it missed, so the count stays true.
    lock.unlock();
    // Called unlocked, so that Stop can set stop_ while a callback runs.
    on_tick_();
    lock.lock();
  }
}

}  // namespace spiral
