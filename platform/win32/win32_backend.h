// The window backend of the Windows build: a window of its own, drawn with
// GDI, takes the keys typed there and plays the beep.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace spiral {

struct Win32Config {
  int scale = 0;            // window scale; 0 picks the largest that fits the desktop
  bool fullscreen = false;  // start in fullscreen
  // Drawing into a window someone else made is asked for (a screensaver's
  // or the root window): not had on this system.
  bool into_other = false;
};

class Win32Backend : public Backend {
 public:
  explicit Win32Backend(Win32Config config);
  ~Win32Backend() override;

  bool Open(std::string* why) override;
  void Close() override;
  void CloseAtEnd() override;
  void Bind(const BackendLinks& links) override;
  bool HasKeys() const override { return true; }
  void Service() override;
  void Wait(int timeout_ms) override;
  void Wake() override;
  void Beep() override;
  void PressDisplayKey(Key key) override;
  // In the window's title.
  void ShowRates(float frames_per_second, float points_per_second) override;
  void ShowNote(Note note, const std::string& text) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace spiral
