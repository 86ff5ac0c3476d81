#include "platform/timing/pumped_clock.h"

#include <utility>

namespace spiral {

void PumpedClock::Start(TickFn on_tick) {
  Stop();
  on_tick_ = std::move(on_tick);
  start_ns_ = MonotonicNowNs();
  next_tick_ = 1;
  running_ = true;
  scheduler_.Add(this);
}

void PumpedClock::Stop() {
  running_ = false;
  scheduler_.Remove(this);
}

int64_t PumpedClock::RunPump(int64_t now_ns) {
  // A late run delivers the ticks it missed, so the count stays true.
  while (running_) {
    const int64_t due = start_ns_ + TickDeadlineNs(next_tick_);
    if (due > now_ns) return due;
    ++next_tick_;
    on_tick_();
  }
  return kNever;
}

}  // namespace spiral
