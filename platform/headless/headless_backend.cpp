#include "platform/headless/headless_backend.h"

#include "platform/frame/screenshot.h"

namespace spiral {

void HeadlessBackend::Wait(int timeout_ms) {
  SaveAskedScreenshot();
  waiter_.Wait(timeout_ms);
  SaveAskedScreenshot();
}

void HeadlessBackend::PressDisplayKey(Key key) {
  if (key != Key::kF12) return;
  screenshot_asked_.fetch_add(1);
  if (links_.attention) links_.attention();
  waiter_.Wake();
}

void HeadlessBackend::SaveAskedScreenshot() {
  // Each press saves a file of its own, however fast they came.
  for (int asked = screenshot_asked_.exchange(0); asked > 0 && links_.frame.pixels; --asked)
    SaveNumberedScreenshot(links_.frame);
}

}  // namespace spiral
