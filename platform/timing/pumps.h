// Work that would have a thread of its own (the clock, the key script
// player) in a build without threads: each piece registers a pump, and the
// backend runs the pumps on the main thread whenever it gets control, from
// its Service and its Wait.
#pragma once

#include <cstdint>
#include <limits>

namespace spiral {

class Pump {
 public:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  virtual ~Pump() = default;
  // Does what is due by now_ns and returns when it is next due (kNever if
  // not), both on the clock of PumpNowNs.
  virtual int64_t RunPump(int64_t now_ns) = 0;
};

// The monotonic clock the pumps run on, in nanoseconds.
int64_t PumpNowNs();

void AddPump(Pump* pump);
void RemovePump(Pump* pump);
// Runs every pump; returns the earliest time one is next due.
int64_t RunPumps(int64_t now_ns);

}  // namespace spiral
