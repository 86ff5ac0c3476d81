// The event machinery driven by hand: a clock stepped tick by tick and keys
// delivered as the keyboard source would deliver them.
#include "services/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/timing/tick_clock.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::Char;
using testing::Rig;
using testing::Special;

// Each test gets a fresh rig whose clock moves only when the test steps it, and handlers run only
// when the test calls EventCheck(), so every order of ticks, keys and checks is exact. Handlers
// write to log as they start and as they return, which lets a test compare the whole sequence,
// nesting included.
class EventsTest : public ::testing::Test {
 protected:
  Events& ev() { return rig.rt.events; }
  // Goes in through OnKeyPress(), so the trap sees the key before the key queue does; repeat marks
  // a press made by holding the key down.
  void PressF10(uint8_t mods = kModNone, bool repeat = false) {
    KeyPress k = Special(Key::kF10, mods);
    k.repeat = repeat;
    rig.rt.keyboard.OnKeyPress(k);
  }
  // Arms both events the way start-up does, with handlers that log.
  void ArmBoth(const std::function<void()>& on_timer = nullptr,
               const std::function<void()>& on_f10 = nullptr) {
    // The callback is captured by copy because the handler runs long after ArmBoth() has returned,
    // when a temporary argument would be gone. Whatever the callback itself captures by reference
    // must still outlive the checks.
    ev().SetTimerHandler(1, [this, on_timer] {
      log.push_back("timer");
      if (on_timer) on_timer();
      log.push_back("/timer");
    });
    // Counting starts here and not at SetTimerHandler(), so ticks stepped before this call do not
    // bring the first event nearer.
    ev().EnableTimer();
    ev().SetKeyHandler(Key::kF10, [this, on_f10] {
      log.push_back("f10");
      if (on_f10) on_f10();
      log.push_back("/f10");
    });
    ev().EnableKey(Key::kF10);
  }

  Rig rig;
  // A name is logged on entry and the same name with a slash on return; entries between the two
  // came from inside that handler.
  std::vector<std::string> log;
};

// The expected values follow 18.2 ticks a second, rounded to the nearest whole tick: 3 seconds
// give 54.6, hence 55, and 86400 give exactly 1572480. This is slightly coarser than the exact
// tick rate used by TickDeadlineNs().
TEST(TimerPeriod, TicksForSeconds) {
  struct Case {
    long seconds, ticks;
  } cases[] = {{1, 18},  {2, 36},  {3, 55},    {4, 73},         {5, 91},
               {6, 109}, {8, 146}, {60, 1092}, {86400, 1572480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(Events::PeriodTicks(c.seconds), c.ticks);
  }
}

TEST_F(EventsTest, PeriodOutsideRangeIsIllegalFunctionCall) {
  // Both edges are tried: 0 and -1 lie below the shortest period, 86401 just above the longest one
  // in the table of periods.
  for (long bad : {0L, -1L, 86401L}) {
    SCOPED_TRACE(bad);
    try {
      ev().SetTimerHandler(bad, [] {});
      FAIL() << "no fatal error";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, kExitFatal);
      EXPECT_EQ(end.message, "Illegal function call");
    }
  }
}

TEST_F(EventsTest, FirstTimerEventOnTheEighteenthTick) {
  ArmBoth();
  EXPECT_EQ(ev().TimerPeriodTicks(), 18);
  rig.clock.Step(17);
  ev().EventCheck();
  EXPECT_TRUE(log.empty());
  rig.clock.Step(1);
  ev().EventCheck();
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "/timer"}));
  // Then every 18 ticks, counted from reload to reload.
  log.clear();
  rig.clock.Step(17);
  ev().EventCheck();
  EXPECT_TRUE(log.empty());
  rig.clock.Step(1);
  ev().EventCheck();
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventsTest, TimerDoesNotCountBeforeEnable) {
  ev().SetTimerHandler(1, [this] { log.push_back("timer"); });
  // More than five periods pass here, yet none is owed once the timer is enabled.
  rig.clock.Step(100);
  ev().EventCheck();
  EXPECT_TRUE(log.empty());
  ev().EnableTimer();
  ev().EnableTimer();  // a second enable changes nothing
  rig.clock.Step(17);
  ev().EventCheck();
  EXPECT_TRUE(log.empty());
  rig.clock.Step(1);
  ev().EventCheck();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventsTest, SeveralExpiriesBeforeOneCheckMakeOneOccurrence) {
  ArmBoth();
  // Ninety ticks are five full periods; a trap remembers only that it is pending, not how often,
  // so the second and third checks find nothing.
  rig.clock.Step(18 * 5);
  ev().EventCheck();
  ev().EventCheck();
  ev().EventCheck();
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "/timer"}));
}

TEST_F(EventsTest, ExpiriesWhileTheHandlerRunsCollapseIntoOne) {
  int runs = 0;
  ArmBoth([&] {
    // The second run returns at once, so it adds no expiries and the count can settle at 2.
    if (++runs > 1) return;
    rig.clock.Step(18 * 3);
    ev().EventCheck();  // its own event is stopped: no nested run
    EXPECT_TRUE(ev().Trap(Events::Id::kTimer).pending);
    EXPECT_EQ(ev().Trap(Events::Id::kTimer).state, Events::TrapState::kStopped);
  });
  rig.clock.Step(18);
  ev().EventCheck();
  EXPECT_EQ(runs, 1);
  // Re-queued at the handler's return; runs once at the next check.
  EXPECT_EQ(ev().QueueLength(), 1u);
  ev().EventCheck();
  ev().EventCheck();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ev().Trap(Events::Id::kTimer).state, Events::TrapState::kOn);
}

TEST_F(EventsTest, F10DuringTheTimerHandlerRunsAtTheNextCheckInsideIt) {
  // Only the running handler's own event is stopped, so the check inside the timer handler can
  // still dispatch F10, nested between the two steps.
  ArmBoth([&] {
    log.push_back("rates step 1");
    PressF10();
    ev().EventCheck();
    log.push_back("rates step 2");
  });
  rig.clock.Step(18);
  ev().EventCheck();
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "rates step 1", "f10", "/f10", "rates step 2",
                                           "/timer"}));
}

TEST_F(EventsTest, TimerDueWhenTheF10HandlerStartsRunsInsideIt) {
  ArmBoth(nullptr, [&] {
    rig.clock.Step(1);  // the timer falls due as the handler starts
    ev().EventCheck();
    log.push_back("end program");
  });
  // Seventeen ticks leave the timer one short, so this check finds F10 alone; the tick stepped in
  // its handler then completes the 18.
  rig.clock.Step(17);
  PressF10();
  ev().EventCheck();
  EXPECT_EQ(log, (std::vector<std::string>{"f10", "timer", "/timer", "end program", "/f10"}));
}

TEST_F(EventsTest, AtMostOneHandlerPerCheck) {
  ArmBoth();
  rig.clock.Step(18);
  PressF10();
  ev().EventCheck();
  // The timer is collected first, so it runs first; F10 waits.
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "/timer"}));
  ev().EventCheck();
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "/timer", "f10", "/f10"}));
  ev().EventCheck();
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(EventsTest, F10WithAnyModifierAndItsRepeatsHit) {
  ArmBoth();
  const uint8_t mods[] = {kModNone, kModShift, kModCtrl, kModAlt, kModShift | kModCtrl | kModAlt};
  for (uint8_t m : mods) {
    SCOPED_TRACE(static_cast<int>(m));
    log.clear();
    PressF10(m);
    PressF10(m, true);
    PressF10(m, true);
    ev().EventCheck();
    // The press and its two repeats came before any check and make one occurrence; this second
    // check shows that none was left over.
    ev().EventCheck();
    EXPECT_EQ(log, (std::vector<std::string>{"f10", "/f10"}));
    KeyPress k;
    EXPECT_FALSE(rig.rt.keyboard.Take(&k)) << "F10 reached the key queue";
  }
}

TEST_F(EventsTest, F10BeforeItIsTrappedIsAnOrdinaryKey) {
  // No handler has been set or enabled here, so the press goes to the key queue.
  rig.rt.keyboard.OnKeyPress(Special(Key::kF10));
  KeyPress k;
  ASSERT_TRUE(rig.rt.keyboard.Take(&k));
  EXPECT_EQ(k.key, Key::kF10);
}

TEST_F(EventsTest, NothingIsDispatchedOnceTerminating) {
  ArmBoth();
  PressF10();
  ev().SetTerminating();
  ev().EventCheck();
  EXPECT_TRUE(log.empty());
}

TEST_F(EventsTest, PauseHoldsUntilAnotherKeyWhichIsTaken) {
  ArmBoth();
  rig.rt.keyboard.OnKeyPress(Special(Key::kPause));
  EXPECT_TRUE(rig.rt.keyboard.Paused());
  int wait = 0;
  // The rig's backend calls this while the program waits, so keys can arrive in the middle of a
  // pause that blocks inside EventCheck().
  rig.backend.on_wait = [&] {
    ++wait;
    if (wait == 1) rig.rt.keyboard.OnKeyPress(Special(Key::kShift));     // does not count
    if (wait == 2) rig.rt.keyboard.OnKeyPress(Special(Key::kCapsLock));  // nor this
    if (wait == 3) rig.rt.keyboard.OnKeyPress(Char('x'));                // ends the pause
  };
  rig.clock.Step(18);  // a timer event waits behind the pause
  ev().EventCheck();
  EXPECT_EQ(wait, 3);
  EXPECT_FALSE(rig.rt.keyboard.Paused());
  KeyPress k;
  EXPECT_FALSE(rig.rt.keyboard.Take(&k)) << "the key that ended the pause was queued";
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "/timer"}));
}

TEST_F(EventsTest, CtrlNumLockPausesToo) {
  rig.rt.keyboard.OnKeyPress(Special(Key::kNumLock, kModCtrl));
  EXPECT_TRUE(rig.rt.keyboard.Paused());
}

TEST_F(EventsTest, PauseWithNoKeyToComeEndsTheRun) {
  rig.rt.keyboard.OnKeyPress(Special(Key::kPause));
  // With input ended no key can release the pause, so the check must throw instead of waiting.
  rig.rt.keyboard.SetInputEnded();
  try {
    ev().EventCheck();
    FAIL() << "held for ever";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitKeysEnded);
  }
}

TEST_F(EventsTest, QuitRequestEndsAtTheNextCheck) {
  ArmBoth();
  // The request only leaves a mark; the ProgramEnd is thrown from the next check, on the program's
  // own call path.
  ev().RequestQuit();
  try {
    ev().EventCheck();
    FAIL() << "did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitNormal);
  }
  EXPECT_TRUE(ev().Terminating());
  EXPECT_TRUE(log.empty());
}

TEST_F(EventsTest, QuitRequestEndsAWaitForAKey) {
  // The request arrives while WaitKey() is blocked, so the wait itself has to notice it; the test
  // makes no event check.
  rig.backend.on_wait = [&] { ev().RequestQuit(); };
  try {
    rig.rt.keyboard.WaitKey();
    FAIL() << "did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitNormal);
  }
}

TEST(TickClock, DeadlinesAreExactMultiplesOfTheTick) {
  EXPECT_EQ(TickDeadlineNs(0), 0);
  EXPECT_EQ(TickDeadlineNs(18), 988657220);  // 0.98866 s
  // With 1193182 ticks the divisor cancels, leaving exactly 65536 seconds.
  EXPECT_EQ(TickDeadlineNs(1193182), 65536LL * 1000000000);
  // A day of ticks stays on the exact schedule.
  const int64_t day_ticks = 1573040;
  // The product is about 1.03e20, beyond the 64-bit limit of about 9.2e18, hence the 128-bit step
  // before dividing.
  EXPECT_EQ(TickDeadlineNs(day_ticks),
            static_cast<int64_t>(static_cast<__int128>(day_ticks) * 65536000000000 / 1193182));
}

}  // namespace
}  // namespace spiral
