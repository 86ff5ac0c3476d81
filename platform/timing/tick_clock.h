// The periodic system clock tick: 1193182 / 65536 ticks a second.
#pragma once

#include <functional>

namespace spiral {

inline constexpr double kTickSeconds = 65536.0 / 1193182.0;

class TickClock {
 public:
  using TickFn = std::function<void()>;
  virtual ~TickClock() = default;
  // Starts calling on_tick once per tick, from any thread. Calling Start
  // again replaces the callback.
  virtual void Start(TickFn on_tick) = 0;
  // Stops the ticks; no call of on_tick is under way when this returns.
  virtual void Stop() = 0;
};

}  // namespace spiral
