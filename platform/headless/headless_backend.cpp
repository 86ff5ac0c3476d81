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
  screenshot_asked_ = true;
  if (links_.attention) links_.attention();
  waiter_.Wake();
}

void HeadlessBackend::SaveAskedScreenshot() {
  if (!screenshot_asked_.exchange(false) || !links_.frame.pixels) return;
  SaveNumberedScreenshot(links_.frame);
}

}  // namespace spiral
