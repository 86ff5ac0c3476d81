// The clock tick without a thread: the ticks whose deadlines have passed
// are delivered whenever the pumps run, on the same absolute deadlines as
// the threaded clock, n * 65536 / 1193182 s after the start.
#pragma once

#include <cstdint>

#include "platform/timing/pumps.h"
#include "platform/timing/tick_clock.h"

namespace spiral {

class PumpedClock : public TickClock, public Pump {
 public:
  ~PumpedClock() override { Stop(); }
  void Start(TickFn on_tick) override;
  void Stop() override;
  int64_t RunPump(int64_t now_ns) override;

 private:
  TickFn on_tick_;
  int64_t start_ns_ = 0;
  int64_t next_tick_ = 1;
  bool running_ = false;
};

}  // namespace spiral
