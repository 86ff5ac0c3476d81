// Fakes of the platform for driving the services by hand, in the tests and
// the benchmarks: a backend that records what it was asked and whose waits
// return at once, and a clock stepped tick by tick (or never).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/keys.h"
#include "platform/script/key_script.h"
#include "platform/timing/tick_clock.h"
#include "services/runtime.h"

namespace spiral::testing {

class FakeBackend : public Backend {
 public:
  bool Open(std::string* why) override {
    ++opens;
    if (!available && why) *why = "the fake display is unavailable";
    return available;
  }
  void Close() override { ++closes; }
  void Bind(const BackendLinks& l) override { links = l; }
  bool HasKeys() const override { return false; }
  void Service() override {
    ++services;
    if (on_service) on_service();
  }
  // Runs on_wait (a test can type keys there), then returns at once.
  void Wait(int timeout_ms) override {
    ++waits;
    last_wait_ms = timeout_ms;
    if (on_wait) on_wait();
  }
  void Wake() override {}
  void Beep() override { ++beeps; }
  void PressDisplayKey(Key key) override { display_keys.push_back(key); }
  bool Redirected() override { return redirected; }
  // The rate display's last step: runs on_rates inside the display.
  void ShowRates(float, float) override {
    ++rates_shown;
    if (on_rates) on_rates();
  }

  // Asks for a Service at the next event check, as a backend's own tick does.
  void CallAttention() const { links.attention(); }

  bool available = true;
  bool redirected = true;
  int opens = 0, closes = 0, services = 0, waits = 0, beeps = 0, rates_shown = 0;
  int last_wait_ms = -1;
  std::vector<Key> display_keys;  // F11 and F12 the platform handed on
  BackendLinks links;
  std::function<void()> on_wait;
  std::function<void()> on_service;  // runs at every slow-path check it is called for
  std::function<void()> on_rates;    // runs each time the rate display shows its figures
};

class ManualClock : public TickClock {
 public:
  void Start(TickFn on_tick) override { on_tick_ = std::move(on_tick); }
  void Stop() override { on_tick_ = nullptr; }
  // Delivers n ticks, as the clock thread would.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i)
      if (on_tick_) on_tick_();
  }

 private:
  TickFn on_tick_;
};

// The platform of the fakes: its backend and clock are the fakes above,
// its schedule runs only when a test runs it, and a display key pressed
// anywhere is kept for the test to look at.
class FakePlatform : public Platform {
 public:
  FakePlatform(FakeBackend& backend, ManualClock& clock) : backend_(backend), clock_(clock) {}
  bool Configure(const RunConfig&, std::string*) override { return true; }
  Backend& backend() override { return backend_; }
  Scheduler& scheduler() override { return scheduler_; }
  TickClock& clock() override { return clock_; }
  void Bind(BackendLinks links) override {
    links.display_key = [this](Key key) { PressDisplayKey(key); };
    backend_.Bind(links);
  }
  void PressDisplayKey(Key key) override { display_keys.push_back(key); }
  void Attach(const ProgramLinks& links) override { program = links; }
  void FrameDone(const FrameView&) override { ++frames_done; }
  void Ending(const FrameView&, int*) override {}
  void Ended(int, const std::string&, int64_t) override {}
  int Finish(int status) override { return status; }

  std::vector<Key> display_keys;
  ProgramLinks program;
  int frames_done = 0;

 private:
  FakeBackend& backend_;
  ManualClock& clock_;
  Scheduler scheduler_;
};

// A whole set of services on the fakes.
struct Rig {
  FakeBackend backend;
  ManualClock clock;
  FakePlatform platform{backend, clock};
  Runtime rt{platform};

  // Queues key presses and, with then_end, says no more will come, so that
  // a wait for a further key ends the program instead of hanging.
  void Type(const std::vector<KeyPress>& keys, bool then_end = true);
  // Types the text, '\n' or '\r' as Enter.
  void TypeText(std::string_view text, bool then_end = true);
  // The graphics screen with the program's window, as the animation draws.
  void EnterProgramScreen();
};

// Key presses, as a key script makes them.
inline KeyPress Char(char c, uint8_t mods = kModNone) {
  return ModifiedCharPress(c, mods);
}
inline KeyPress Special(Key key, uint8_t mods = kModNone) {
  return SpecialPress(key, mods);
}

}  // namespace spiral::testing
