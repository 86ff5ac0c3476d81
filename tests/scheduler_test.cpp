#include "platform/timing/scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/native/schedule_thread.h"
#include "platform/script/key_script_player.h"
#include "platform/timing/pumped_clock.h"

namespace spiral {
namespace {

// The clock delivers each tick once its deadline, n * 65536 / 1193182 s
// after the start, has passed at a run of the schedule, and a late run
// delivers every tick it missed.
TEST(PumpedClock, DeliversTicksOnTheirDeadlines) {
  Scheduler scheduler;
  PumpedClock clock(scheduler);
  int ticks = 0;
  clock.Start([&ticks] { ++ticks; });
  // Before any deadline: nothing, and the first deadline tells the start.
  const int64_t first = clock.RunPump(0);
  EXPECT_EQ(ticks, 0);
  const int64_t start = first - TickDeadlineNs(1);
  struct Step {
    int64_t at_tick;  // the schedule runs at the deadline of this tick, plus
    int64_t offset_ns;
    int ticks;  // the ticks delivered by then
  } steps[] = {
      {1, -1, 0}, {1, 0, 1}, {18, -1, 17}, {18, 0, 18}, {18, 0, 18}, {1000, 5, 1000},
  };
  for (const Step& s : steps) {
    const int64_t now = start + TickDeadlineNs(s.at_tick) + s.offset_ns;
    EXPECT_EQ(scheduler.RunDue(now), start + TickDeadlineNs(s.ticks + 1));
    EXPECT_EQ(ticks, s.ticks) << "at tick " << s.at_tick << s.offset_ns;
  }
  clock.Stop();
  EXPECT_EQ(scheduler.RunDue(start + TickDeadlineNs(5000)), Pump::kNever);
  EXPECT_EQ(ticks, 1000);
}

// A pump that runs at the times it is given and records when it ran.
struct Timed : Pump {
  std::vector<int64_t> dues;  // what each run returns, then kNever
  std::vector<int64_t> runs;
  int64_t RunPump(int64_t now) override {
    runs.push_back(now);
    return runs.size() <= dues.size() ? dues[runs.size() - 1] : kNever;
  }
};

// Only the pumps that are due run; each says when it is next due, one that
// says never leaves the schedule, and one taken off never runs again.
TEST(Scheduler, RunsWhatIsDueAndGivesTheEarliestNext) {
  Scheduler scheduler;
  Timed a, b, c;
  a.dues = {300, 500};
  b.dues = {100};
  c.dues = {200};
  scheduler.Add(&a);
  scheduler.Add(&b);
  scheduler.Add(&c);
  EXPECT_EQ(scheduler.RunDue(0), 100);  // new pumps run at once
  EXPECT_EQ(scheduler.RunDue(99), 100);
  EXPECT_EQ(scheduler.RunDue(150), 200);  // b ran and left
  scheduler.Remove(&c);
  EXPECT_EQ(scheduler.NextDue(), 300);
  EXPECT_EQ(scheduler.RunDue(300), 500);
  EXPECT_EQ(scheduler.RunDue(600), Pump::kNever);
  EXPECT_EQ(a.runs, (std::vector<int64_t>{0, 300, 600}));
  EXPECT_EQ(b.runs, (std::vector<int64_t>{0, 150}));
  EXPECT_EQ(c.runs, (std::vector<int64_t>{0}));
  // Adding a pump again runs it at once.
  scheduler.Add(&a);
  EXPECT_EQ(scheduler.NextDue(), 0);
}

// A pump may take another off, or itself; a pump taken off while it runs
// on another thread has finished that run when Remove returns.
TEST(Scheduler, RemoveWaitsForARunOnAnotherThread) {
  Scheduler scheduler;
  struct Slow : Pump {
    std::atomic<bool> running{false}, finished{false};
    int64_t RunPump(int64_t) override {
      running = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished = true;
      return kNever;
    }
  } slow;
  scheduler.Add(&slow);
  std::thread runner([&] { scheduler.RunDue(0); });
  while (!slow.running) std::this_thread::yield();
  scheduler.Remove(&slow);
  EXPECT_TRUE(slow.finished);
  runner.join();

  struct SelfRemoving : Pump {
    Scheduler* scheduler = nullptr;
    Pump* other = nullptr;
    int runs = 0;
    int64_t RunPump(int64_t) override {
      ++runs;
      if (other) scheduler->Remove(other);
      scheduler->Remove(this);
      return 10;
    }
  } first, second;
  first.scheduler = second.scheduler = &scheduler;
  first.other = &second;
  scheduler.Add(&first);
  scheduler.Add(&second);
  EXPECT_EQ(scheduler.RunDue(0), Pump::kNever);
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(second.runs, 0);
}

// The schedule's own thread runs a key script and the clock on real time:
// keys a millisecond apart, a {wait} honoured, the end said once.
TEST(ScheduleThread, RunsAKeyScriptAndTheClock) {
  struct Keys : KeySink {
    std::vector<char> typed;
    std::vector<int64_t> at;
    std::mutex mutex;
    void OnKeyPress(const KeyPress& press) override {
      std::lock_guard<std::mutex> lock(mutex);
      typed.push_back(press.text);
      at.push_back(MonotonicNowNs());
    }
  } keys;
  std::string error;
  auto steps = ParseKeyScript("ab{wait 30}c", &error);
  ASSERT_TRUE(steps) << error;
  Scheduler scheduler;
  ScheduleThread thread(scheduler);
  std::atomic<int> done{0};
  std::atomic<int> ticks{0};
  PumpedClock clock(scheduler);
  KeyScriptPlayer player(scheduler, *steps, keys, [&done] { ++done; });
  const int64_t started = MonotonicNowNs();
  clock.Start([&ticks] { ++ticks; });
  player.Start();
  player.Start();  // once only
  while (done == 0 || ticks < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  clock.Stop();
  std::lock_guard<std::mutex> lock(keys.mutex);
  EXPECT_EQ(keys.typed, (std::vector<char>{'a', 'b', 'c'}));
  EXPECT_GE(keys.at[0] - started, 1000000);
  EXPECT_GE(keys.at[2] - started, 33000000);  // 1 + 1 + 30 + 1 ms
  EXPECT_GE(MonotonicNowNs() - started, TickDeadlineNs(2));
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace spiral
