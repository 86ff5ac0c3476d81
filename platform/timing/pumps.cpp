/*
 * Keeps one process-wide list of pumps, which it does not own, and runs them in the order added;
 * there is no lock, so calls must not overlap across threads.
 */
#include "platform/timing/pumps.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace spiral {
namespace {

std::vector<Pump*>& Pumps() {
  static std::vector<Pump*> pumps;
  return pumps;
}

}  // namespace

int64_t PumpNowNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void AddPump(Pump* pump) {
  std::vector<Pump*>& pumps = Pumps();
  // Adding a pump twice leaves one entry, so it runs once per pass.
  if (std::find(pumps.begin(), pumps.end(), pump) == pumps.end()) pumps.push_back(pump);
}

void RemovePump(Pump* pump) {
  std::vector<Pump*>& pumps = Pumps();
  pumps.erase(std::remove(pumps.begin(), pumps.end(), pump), pumps.end());
}

int64_t RunPumps(int64_t now_ns) {
  int64_t next = Pump::kNever;
  // A copy: a pump's work may add or remove pumps.
  const std::vector<Pump*> pumps = Pumps();
  // Returns of 900 and kNever give 900; an empty list gives kNever.
  for (Pump* pump : pumps) next = std::min(next, pump->RunPump(now_ns));
  return next;
}

}  // namespace spiral
