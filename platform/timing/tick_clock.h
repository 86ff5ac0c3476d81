// The periodic system clock tick: 1193182 / 65536 ticks a second.
#pragma once

#include <cstdint>
#include <functional>

namespace spiral {

inline constexpr double kTickSeconds = 65536.0 / 1193182.0;

// Nanoseconds from the clock's start to tick n: n * 65536 / 1193182 s,
// exactly (rounded down), so that the ticks never drift however long the
// program runs.
constexpr int64_t TickDeadlineNs(int64_t n) {
  return static_cast<int64_t>(static_cast<__int128>(n) * 65536 * 1000000000 / 1193182);
}

class TickClock {
 public:
  using TickFn = std::function<void()>;
  virtual ~TickClock() = default;
  // Starts calling on_tick once per tick, from any thread. Calling Start
  // again replaces the callback and starts the count again.
  virtual void Start(TickFn on_tick) = 0;
  // Stops the ticks; no call of on_tick is under way when this returns.
  virtual void Stop() = 0;
};

}  // namespace spiral
