// Timed work (the clock tick, a key script) as pumps on one schedule: each
// pump does what is due and says when it is next due. Whoever runs the
// schedule calls RunDue whenever it gets control and sleeps until the time
// it returns: natively one small thread (platform/native/schedule_thread.h),
// in a web page the page's backend.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace spiral {

class Pump {
 public:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  virtual ~Pump() = default;
  // Does what is due by now_ns and returns when it is next due (kNever to
  // leave the schedule), both on the clock of MonotonicNowNs.
  virtual int64_t RunPump(int64_t now_ns) = 0;
};

// The monotonic clock the schedule runs on, in nanoseconds.
int64_t MonotonicNowNs();

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Any thread: the pump runs at the next RunDue, and from then on when it
  // says. Adding a pump already on the schedule runs it at once.
  void Add(Pump* pump);
  // Any thread: takes the pump off the schedule. Once this returns the pump
  // is not running and does not run again; called from inside the pump's
  // own run, it only takes it off.
  void Remove(Pump* pump);
  // Runs every pump that is due by now_ns, on the calling thread; returns
  // the earliest time one is next due.
  int64_t RunDue(int64_t now_ns);
  // The earliest time a pump is due, without running any.
  int64_t NextDue();
  // Called (any thread, never under the schedule's lock) when a pump was
  // added, so that whoever runs the schedule looks again.
  void SetOnChange(std::function<void()> on_change);

 private:
  struct Entry {
    Pump* pump;
    int64_t due;
  };

  std::mutex mutex_;
  std::condition_variable run_done_;
  std::vector<Entry> entries_;       // under mutex_
  Pump* running_ = nullptr;          // under mutex_
  std::thread::id running_on_;       // under mutex_, while running_
  bool run_again_ = false;           // under mutex_: running_ was added anew
  std::function<void()> on_change_;  // under mutex_
};

}  // namespace spiral
