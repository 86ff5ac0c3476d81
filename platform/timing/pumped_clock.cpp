#include "platform/timing/pumped_clock.h"

#include <utility>

#include "platform/timing/thread_clock.h"

namespace spiral {

void PumpedClock::Start(TickFn on_tick) {
  on_tick_ = std::move(on_tick);
  start_ns_ = PumpNowNs();
  next_tick_ = 1;
  running_ = true;
  AddPump(this);
}

void PumpedClock::Stop() {
  running_ = false;
  RemovePump(this);
}

int64_t PumpedClock::RunPump(int64_t now_ns) {
  // A late pump delivers the ticks it missed, so the count stays true.
  while (running_) {
    const int64_t due = start_ns_ + ThreadClock::TickDeadlineNs(next_tick_);
    if (due > now_ns) return due;
    ++next_tick_;
    on_tick_();
  }
  return kNever;
}

}  // namespace spiral
