// The event machinery: the periodic timer event and the trapped F10 key,
// recorded asynchronously by their sources and dispatched on the main
// thread at the event checks the program makes between its steps.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/keys.h"

namespace spiral {

class Backend;

// Bits of the activity flag: what an asynchronous source has to report.
enum Activity : uint32_t {
  kActivityTimer = 1,    // the timer fired
  kActivityKey = 2,      // F10 was hit
  kActivityPause = 4,    // Pause was pressed
  kActivityHost = 8,     // the backend wants servicing (window events, a present)
  kActivityQuit = 16,    // the window closed or a signal asked the program to end
  kActivityQueued = 32,  // events wait in the queue for a later check
};

class Events {
 public:
  using Handler = std::function<void()>;
  enum class TrapState : uint8_t { kOff, kOn, kStopped };
  struct EventTrap {
    TrapState state = TrapState::kOff;
    bool pending = false;
    Handler handler;
  };
  enum class Id : uint8_t { kTimer, kF10 };

  // What the slow path of an event check may need beyond dispatching.
  struct Hooks {
    std::function<void()> service_host;        // pump the backend
    std::function<void()> hold_pause;          // hold while paused
    std::function<void()> quit;                // end the program (window closed)
    std::function<void()> fatal_illegal_call;  // "Illegal function call"
  };

  Events() = default;
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // Timer: a period of 1..86400 seconds, counted as 18 * s + s / 5 ticks.
  void SetTimerHandler(long seconds, Handler handler);
  void EnableTimer();
  // F10: the only key the program traps.
  void SetKeyHandler(Key key, Handler handler);
  void EnableKey(Key key);

  // Collects what the sources recorded and starts at most one handler. The
  // fast path, nothing happened, is one relaxed load. `Unit` as in
  // services/rounding.h: the frame loop's copies for each code level name
  // their own; the load is the compiler's builtin, which leaves no library
  // function behind in an unoptimised build.
  // Says whether it took the slow path, after which a handler may have run.
  template <class Unit = void>
  bool EventCheck() {
    if (__atomic_load_n(&activity_, __ATOMIC_RELAXED) != 0) [[unlikely]] {
      CheckSlow();
      return true;
    }
    return false;
  }

  // Sources, any thread.
  void Raise(uint32_t bits) { __atomic_fetch_or(&activity_, bits, __ATOMIC_RELEASE); }
  void OnTick();  // one clock tick
  bool F10Trapped() const { return f10_trapped_.load(std::memory_order_acquire); }
  void HitF10();  // an F10 press or auto-repeat while trapped

  // The window closed or a signal came: the program ends at the next check,
  // or at once if it is waiting for a key.
  void RequestQuit() {
    quit_requested_.store(true, std::memory_order_release);
    Raise(kActivityQuit);
  }
  bool QuitRequested() const { return quit_requested_.load(std::memory_order_acquire); }

  // Once set, no further handler is dispatched.
  void SetTerminating() { terminating_ = true; }
  bool Terminating() const { return terminating_; }

  // Looked at by tests.
  const EventTrap& Trap(Id id) const { return traps_[static_cast<int>(id)]; }
  long TimerPeriodTicks() const { return period_ticks_.load(std::memory_order_relaxed); }
  size_t QueueLength() const { return queue_.size(); }

  // Ticks per period for a timer of the given seconds.
  static long PeriodTicks(long seconds);

 private:
  void CheckSlow();
  void Occur(Id id);

  // Read and written only by the compiler's atomic builtins (EventCheck,
  // Raise, CheckSlow).
  uint32_t activity_ = 0;
  EventTrap traps_[2];
  std::deque<Id> queue_;
  bool terminating_ = false;
  Hooks hooks_;

  // Timer source: touched by the clock thread.
  std::atomic<bool> timer_running_{false};
  std::atomic<long> period_ticks_{0};
  std::atomic<long> countdown_{0};
  std::atomic<bool> timer_fired_{false};
  // F10 source.
  std::atomic<bool> f10_trapped_{false};
  std::atomic<bool> f10_hit_{false};
  std::atomic<bool> quit_requested_{false};
};

}  // namespace spiral
