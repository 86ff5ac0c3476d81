// The clock tick from a thread of its own, on absolute deadlines from a
// monotonic clock so that it does not drift however long the program runs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/timing/tick_clock.h"

namespace spiral {

class ThreadClock : public TickClock {
 public:
  ~ThreadClock() override { Stop(); }
  void Start(TickFn on_tick) override;
  void Stop() override;

  // Nanoseconds from the start to tick n: n * 65536 / 1193182 s, exactly.
  static int64_t TickDeadlineNs(int64_t n);

 private:
  void Run();

  TickFn on_tick_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
};

}  // namespace spiral
