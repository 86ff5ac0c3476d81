// The thread that runs a schedule's timed work (the clock tick, a key
// script): it runs what is due and sleeps until the next deadline, or until
// work is added.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/timing/scheduler.h"

namespace spiral {

class ScheduleThread {
 public:
  // Starts the thread; throws std::system_error if it cannot be had.
  explicit ScheduleThread(Scheduler& scheduler);
  // Stops it, after the pump under way if any.
  ~ScheduleThread();
  ScheduleThread(const ScheduleThread&) = delete;
  ScheduleThread& operator=(const ScheduleThread&) = delete;

 private:
  void Run();
  void Poke();

  Scheduler& scheduler_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool poked_ = false;  // under mutex_: work was added since the last look
  bool stop_ = false;   // under mutex_
  std::thread thread_;
};

}  // namespace spiral
