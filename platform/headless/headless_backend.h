// The headless backend: the screen lives in memory only, nothing is shown
// and no key comes but from a key script.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/timing/waiter.h"
#if !defined(SPIRAL_WITH_WEB)
#include "platform/frame/screenshot.h"
#endif

namespace spiral {

class HeadlessBackend : public Backend {
 public:
  bool Open(std::string*) override { return true; }
  void Close() override {}
  void Bind(const BackendLinks& links) override { links_ = links; }
  bool HasKeys() const override { return false; }
  void Service() override { SaveAskedScreenshot(); }
  void Wait(int timeout_ms) override {
    SaveAskedScreenshot();
    waiter_.Wait(timeout_ms);
    SaveAskedScreenshot();
  }
  void Wake() override { waiter_.Wake(); }
  void Beep() override {}
  // F12 saves the screen as the window's F12 does, on the main thread at
  // its next event check or wait; F11 has no window to change. (A page has
  // no files: there neither does anything.)
  void PressDisplayKey(Key key) override {
#if defined(SPIRAL_WITH_WEB)
    static_cast<void>(key);
#else
    if (key != Key::kF12) return;
    screenshot_asked_ = true;
    if (links_.attention) links_.attention();
    waiter_.Wake();
#endif
  }

 private:
  void SaveAskedScreenshot() {
    if (!screenshot_asked_.exchange(false) || !links_.frame.pixels) return;
#if !defined(SPIRAL_WITH_WEB)
    const std::string path = NextScreenshotName("");
    std::string error;
    if (path.empty())
      std::fprintf(stderr, "spiral: no free screenshot name left in this folder\n");
    else if (!WriteScreenshot(path, links_.frame, &error))
      std::fprintf(stderr, "spiral: %s\n", error.c_str());
#endif
  }

  BackendLinks links_;
  std::atomic<bool> screenshot_asked_{false};
  Waiter waiter_;
};

}  // namespace spiral
