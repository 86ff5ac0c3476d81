// The clock tick as a pump on a schedule: the ticks whose deadlines have
// passed are delivered whenever the schedule runs, on absolute deadlines n *
// 65536 / 1193182 s after the start.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/timing/scheduler.h"
#include "platform/timing/tick_clock.h"

namespace spiral {

class PumpedClock : public TickClock, public Pump {
 public:
  explicit PumpedClock(Scheduler& scheduler) : scheduler_(scheduler) {}
  ~PumpedClock() override { Stop(); }
  void Start(TickFn on_tick) override;
  void Stop() override;
  int64_t RunPump(int64_t now_ns) override;

 private:
  Scheduler& scheduler_;
  TickFn on_tick_;
  int64_t start_ns_ = 0;
  int64_t next_tick_ = 1;
  std::atomic<bool> running_{false};
};

}  // namespace spiral
