/*
 * Runs a scheduler's due work on its own thread, sleeping until the next deadline; a change to the
 * schedule calls Poke, which cuts that sleep short.
 */
#include "platform/native/schedule_thread.h"

#include <chrono>
#include <stdexcept>
#include <system_error>

#include "platform/native/process.h"

namespace spiral {

ScheduleThread::ScheduleThread(Scheduler& scheduler) : scheduler_(scheduler) {
  scheduler_.SetOnChange([this] { Poke(); });
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    // The destructor does not run after this throw, and the callback holds this.
    scheduler_.SetOnChange(nullptr);
    throw std::runtime_error(ThreadFailure("the schedule", e));
  }
}

ScheduleThread::~ScheduleThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
  scheduler_.SetOnChange(nullptr);
}

void ScheduleThread::Poke() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    poked_ = true;
  }
  cv_.notify_all();
}

void ScheduleThread::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    // Cleared before the unlocked RunDue, so a change made meanwhile is seen below and no stale
    // deadline is slept on.
    poked_ = false;
    lock.unlock();
    const int64_t next = scheduler_.RunDue(MonotonicNowNs());
    lock.lock();
    if (stop_ || poked_) continue;
    const auto woken = [this] { return stop_ || poked_; };
    // With no deadline, only Poke or the destructor ends the wait.
    if (next == Pump::kNever) {
      cv_.wait(lock, woken);
    } else {
      // On the same monotonic clock as the deadlines.
      const auto deadline = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next));
      cv_.wait_until(lock, deadline, woken);
    }
  }
}

}  // namespace spiral
