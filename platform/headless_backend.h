// The headless backend: the screen lives in memory only, nothing is shown
// and no key comes but from a key script.
#pragma once

#include "platform/backend.h"
#include "platform/waiter.h"

namespace spiral {

class HeadlessBackend : public Backend {
 public:
  bool Open(std::string*) override { return true; }
  void Close() override {}
  void Bind(const BackendLinks&) override {}  // nothing to show, no keys of its own
  bool HasKeys() const override { return false; }
  void Service() override {}
  void Wait(int timeout_ms) override { waiter_.Wait(timeout_ms); }
  void Wake() override { waiter_.Wake(); }
  void Beep() override {}

 private:
  Waiter waiter_;
};

}  // namespace spiral
