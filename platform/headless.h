// The headless backend: the screen lives in memory only and nothing is shown.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/display.h"
#include "platform/host.h"

namespace spiral {

class HeadlessBackend : public Display, public Host {
 public:
  // Display.
  bool Open() override { return true; }
  void Close() override {}

  // Host.
  void Bind(const HostLinks&) override {}  // nothing to show, no keys of its own
  void Service() override {}
  void Wait(int timeout_ms) override;
  void Wake() override;
  void Beep() override {}
  bool Redirected() override;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
};

}  // namespace spiral
