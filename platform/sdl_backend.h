// The window backend: SDL2 shows the screen in a real window, takes the
// keys from it and plays the beep.
#pragma once

#include <memory>

#include "platform/display.h"
#include "platform/host.h"

namespace spiral {

struct SdlConfig {
  int scale = 0;            // window scale; 0 picks the largest that fits the desktop
  bool fullscreen = false;  // start in fullscreen
};

class SdlBackend : public Display, public Host {
 public:
  explicit SdlBackend(SdlConfig config);
  ~SdlBackend() override;

  // Display: Open fails when no display can show a window.
  bool Open() override;
  void Close() override;

  // Host.
  void Bind(const HostLinks& links) override;
  void Service() override;
  void Wait(int timeout_ms) override;
  void Wake() override;
  void Beep() override;
  bool Redirected() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace spiral
