// The web page backend: the program runs in a browser tab, draws into the
// page's canvas, takes the page's keys and beeps through Web Audio. The
// page's script (web/page.js) provides the JavaScript end of each call.
//
// A page has no threads, so the program yields to the page from the event
// check's slow path about 60 times a second, and the clock and the key
// script run from the pumps (platform/timing/pumps.h) whenever the backend has
// control.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace spiral {

class WebBackend : public Backend {
 public:
  bool Open(std::string* why) override;
  void Close() override;
  void Bind(const BackendLinks& links) override { links_ = links; }
  bool HasKeys() const override { return true; }
  void Service() override;
  void Wait(int timeout_ms) override;
  void Wake() override { woken_ = true; }
  void Beep() override;
  // A page has no terminal: a fatal error always waits for a key.
  bool Redirected() override { return false; }

 private:
  // Shows the frame unless one was shown less than the present interval
  // ago (force: in any case), and the program's state; false if held back.
  bool Present(int64_t now_ns, bool force);
  void TakeKeys();
  void TakePageSettings();
  void Yield();

  BackendLinks links_;
  bool open_ = false;
  bool woken_ = false;
  bool waited_ = false;  // the program has waited for a key
  int64_t next_yield_ns_ = 0;
  int64_t last_present_ns_ = 0;
  std::vector<uint32_t> rgba_;  // the canvas's pixels
};

// What the page shows about the program besides its screen, and the page's
// frame cap control. For the program's main; each takes effect at once.
//
// The frames begun so far, read whenever the page is updated.
void SetPageFrameSource(std::function<int64_t()> frames_begun);
// Called on the main thread when the page's frame cap changes (0 uncapped).
void SetPageFrameCapSink(std::function<void(double)> set_fps);
// The program has ended with this exit status after frames_done frames.
void ReportPageEnd(int status, int64_t frames_done);

}  // namespace spiral
