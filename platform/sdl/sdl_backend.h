// The window backend: SDL2 shows the screen in a real window, takes the
// keys from it and plays the beep.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backend.h"

namespace spiral {

struct SdlConfig {
  int scale = 0;            // window scale; 0 picks the largest that fits the desktop
  bool fullscreen = false;  // start in fullscreen
  // Draw into a window someone else made instead of one of our own: the
  // root window, or the X window of this id.
  bool into_root = false;
  uint64_t into_window = 0;
};

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(SdlConfig config);
  ~SdlBackend() override;

  // Fails when no display can show a window.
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
