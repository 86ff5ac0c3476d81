// Fakes of the platform for driving the services by hand: a display that
// records what it was asked, a clock stepped tick by tick, and a host whose
// waits return at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "services/runtime.h"

namespace spiral::testing {

class FakeDisplay : public Display {
 public:
  bool Open() override {
    ++opens;
    return available;
  }
  void Close() override { ++closes; }

  bool available = true;
  int opens = 0, closes = 0;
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

class FakeHost : public Host {
 public:
  void Bind(const HostLinks& l) override { links = l; }
  void Service() override {
    ++services;
    if (on_service) on_service();
  }
  // Runs on_wait (a test can type keys there), then returns at once.
  void Wait(int) override {
    ++waits;
    if (on_wait) on_wait();
  }
  void Wake() override {}
  void Beep() override { ++beeps; }
  bool Redirected() override { return redirected; }

  HostLinks links;
  int services = 0, waits = 0, beeps = 0;
  bool redirected = true;
  std::function<void()> on_wait;
  std::function<void()> on_service;  // runs at every slow-path check it is raised for
};

// A whole set of services on the fakes.
struct TestRig {
  FakeDisplay display;
  ManualClock clock;
  FakeHost host;
  Runtime rt{display, clock, host};

  // Queues key presses and says no more will come, so that a wait for a
  // further key ends the program instead of hanging.
  void Type(const std::vector<KeyPress>& keys, bool then_end = true);
  void TypeText(const std::string& text, bool then_end = true);
};

// Key press helpers.
KeyPress Char(char c, uint8_t mods = kModNone);
KeyPress Special(Key key, uint8_t mods = kModNone);

// The characters shown in a text row, read back by matching each cell
// against the font (blank cells read as ' ', unknown cells as '?').
std::string RowText(const Screen& screen, int row);
std::string RowText(const uint8_t* pixels, int row);  // a 640 x 480 attribute buffer

// An indexed PNG read back.
struct IndexedImage {
  int width = 0, height = 0;
  int color_type = -1, bit_depth = 0;
  std::vector<uint8_t> pixels;               // one value per pixel
  std::vector<std::array<uint8_t, 3>> plte;  // the PLTE entries
};
bool ReadPng(const std::string& path, IndexedImage* out, std::string* error);

// Runs the spiral program with args, standard input from /dev/null, and
// returns its exit status (-1 if it did not exit normally) and what it wrote
// to standard error. Kills it after timeout_s.
struct RunResult {
  int status = -1;
  std::string err;
};
RunResult RunSpiral(const std::vector<std::string>& args, int timeout_s = 60);

// A fresh temporary file name ending in suffix.
std::string TempPath(const std::string& suffix);

}  // namespace spiral::testing
