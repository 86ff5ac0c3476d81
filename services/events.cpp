#include "services/events.h"

namespace spiral {

long Events::PeriodTicks(long seconds) {
  // 18 ticks a second plus a fifth of a tick a second, the fifth rounded to
  // nearest with remainders 3 and 4 going up.
  long fifths = seconds / 5;
  if (seconds % 5 >= 3) ++fifths;
  return 18 * seconds + fifths;
}

void Events::SetTimerHandler(long seconds, Handler handler) {
  if (seconds < 1 || seconds > 86400) {
    if (hooks_.fatal_illegal_call) hooks_.fatal_illegal_call();
    return;
  }
  period_ticks_.store(PeriodTicks(seconds), std::memory_order_relaxed);
  traps_[static_cast<int>(Id::kTimer)].handler = std::move(handler);
}

void Events::EnableTimer() {
  EventTrap& trap = traps_[static_cast<int>(Id::kTimer)];
  if (trap.state != TrapState::kOff) return;
  countdown_.store(period_ticks_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  timer_running_.store(true, std::memory_order_release);
  trap.state = TrapState::kOn;
}

void Events::SetKeyHandler(Key key, Handler handler) {
  if (key != Key::kF10) {
    if (hooks_.fatal_illegal_call) hooks_.fatal_illegal_call();
    return;
  }
  traps_[static_cast<int>(Id::kF10)].handler = std::move(handler);
}

void Events::EnableKey(Key key) {
  if (key != Key::kF10) {
    if (hooks_.fatal_illegal_call) hooks_.fatal_illegal_call();
    return;
  }
  EventTrap& trap = traps_[static_cast<int>(Id::kF10)];
  if (trap.state == TrapState::kOff) trap.state = TrapState::kOn;
  f10_trapped_.store(true, std::memory_order_release);
}

void Events::OnTick() {
  if (!timer_running_.load(std::memory_order_acquire)) return;
  // Only the clock thread counts down once the timer runs. The period runs
  // from reload to reload, whatever the handler does.
  if (countdown_.fetch_sub(1, std::memory_order_relaxed) == 1) {
    countdown_.store(period_ticks_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    timer_fired_.store(true, std::memory_order_relaxed);
    Raise(kActivityTimer);
  }
}

void Events::HitF10() {
  if (!F10Trapped()) return;
  f10_hit_.store(true, std::memory_order_relaxed);
  Raise(kActivityKey);
}

void Events::Occur(Id id) {
  EventTrap& trap = traps_[static_cast<int>(id)];
  if (trap.state == TrapState::kOff || trap.pending) return;
  trap.pending = true;
  if (trap.state == TrapState::kOn) queue_.push_back(id);
}

void Events::CheckSlow() {
  const uint32_t bits = __atomic_exchange_n(&activity_, 0, __ATOMIC_ACQ_REL);
  if (bits != 0) {
    if ((bits & kActivityHost) && hooks_.service_host) hooks_.service_host();
    if ((bits & kActivityPause) && hooks_.hold_pause) hooks_.hold_pause();
    if (timer_fired_.exchange(false, std::memory_order_acquire)) Occur(Id::kTimer);
    if (f10_hit_.exchange(false, std::memory_order_acquire)) Occur(Id::kF10);
    if (QuitRequested() && hooks_.quit) hooks_.quit();
  }
  if (queue_.empty() || terminating_) return;

  const Id id = queue_.front();
  queue_.pop_front();
  // The checks inside the handler and after it must come here again for
  // whatever still waits in the queue.
  if (!queue_.empty()) Raise(kActivityQueued);
  EventTrap& trap = traps_[static_cast<int>(id)];
  trap.pending = false;
  trap.state = TrapState::kStopped;
  if (trap.handler) trap.handler();
  // Handler return. A handler that ends the program unwinds past this.
  if (trap.state != TrapState::kOff) {
    trap.state = TrapState::kOn;
    if (trap.pending) queue_.push_back(id);
  }
  if (!queue_.empty()) Raise(kActivityQueued);
}

}  // namespace spiral
