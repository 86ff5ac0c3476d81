#include "platform/timing/pumps.h"

#include <gtest/gtest.h>

#include "platform/timing/pumped_clock.h"
#include "platform/timing/thread_clock.h"

namespace spiral {
namespace {

// The clock without a thread delivers each tick once its deadline, n *
// 65536 / 1193182 s after the start, has passed at a run of the pumps, and
// a late run delivers every tick it missed.
TEST(PumpedClock, DeliversTicksOnTheirDeadlines) {
  PumpedClock clock;
  int ticks = 0;
  clock.Start([&ticks] { ++ticks; });
  // Before any deadline: nothing, and the first deadline tells the start.
  const int64_t first = clock.RunPump(0);
  EXPECT_EQ(ticks, 0);
  const int64_t start = first - ThreadClock::TickDeadlineNs(1);
  struct Step {
    int64_t at_tick;  // the pumps run at the deadline of this tick, plus
    int64_t offset_ns;
    int ticks;  // the ticks delivered by then
  } steps[] = {
      {1, -1, 0}, {1, 0, 1}, {18, -1, 17}, {18, 0, 18}, {18, 0, 18}, {1000, 5, 1000},
  };
  for (const Step& s : steps) {
    const int64_t now = start + ThreadClock::TickDeadlineNs(s.at_tick) + s.offset_ns;
    const int64_t next = clock.RunPump(now);
    EXPECT_EQ(ticks, s.ticks) << "at tick " << s.at_tick << s.offset_ns;
    EXPECT_EQ(next, start + ThreadClock::TickDeadlineNs(s.ticks + 1));
  }
  clock.Stop();
  EXPECT_EQ(clock.RunPump(start + ThreadClock::TickDeadlineNs(5000)), Pump::kNever);
  EXPECT_EQ(ticks, 1000);
}

// The pumps run every registered piece and report the earliest next due.
TEST(Pumps, RunEveryPumpAndGiveTheEarliestDue) {
  struct Fixed : Pump {
    int64_t due;
    int runs = 0;
    explicit Fixed(int64_t d) : due(d) {}
    int64_t RunPump(int64_t) override {
      ++runs;
      return due;
    }
  } a(300), b(100);
  AddPump(&a);
  AddPump(&b);
  AddPump(&a);  // once only
  EXPECT_EQ(RunPumps(0), 100);
  EXPECT_EQ(a.runs, 1);
  EXPECT_EQ(b.runs, 1);
  RemovePump(&b);
  EXPECT_EQ(RunPumps(0), 300);
  RemovePump(&a);
  EXPECT_EQ(RunPumps(0), Pump::kNever);
  EXPECT_EQ(a.runs, 2);
  EXPECT_EQ(b.runs, 1);
}

}  // namespace
}  // namespace spiral
