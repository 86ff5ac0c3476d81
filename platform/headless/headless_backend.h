// The headless backend: the screen lives in memory only, nothing is shown
// and no key comes but from a key script.
#pragma once

#include <atomic>
#include <string>

#include "platform/backend.h"
#include "platform/timing/waiter.h"

namespace spiral {

class HeadlessBackend : public Backend {
 public:
  bool Open(std::string*) override { return true; }
  void Close() override {}
  void Bind(const BackendLinks& links) override { links_ = links; }
  bool HasKeys() const override { return false; }
  void Service() override { SaveAskedScreenshot(); }
  void Wait(int timeout_ms) override;
  void Wake() override { waiter_.Wake(); }
  void Beep() override {}
  // F12 saves the screen as the window's F12 does, on the main thread at
  // its next event check or wait; F11 has no window to change.
  void PressDisplayKey(Key key) override;

 private:
  void SaveAskedScreenshot();

  BackendLinks links_;
  std::atomic<int> screenshot_asked_{0};  // F12 presses not yet saved
  Waiter waiter_;
};

}  // namespace spiral
