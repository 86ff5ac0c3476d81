// The web page backend: the program runs in a browser tab, draws into the
// page's canvas, takes the page's keys and beeps through Web Audio. The
// page's scripts provide the JavaScript end of each call: web/worker.js
// where the program runs in a worker of its own, web/page.js where it runs
// in the page itself.
//
// Either way the program has no threads: it shows its frame and takes the
// page's settings from the event check's slow path about 60 times a second
// (in the page itself it also yields to the page there), and the schedule
// of timed work (the clock, the key script) runs whenever the backend has
// control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/timing/scheduler.h"

namespace spiral {

class WebBackend : public Backend {
 public:
  explicit WebBackend(Scheduler& scheduler) : scheduler_(scheduler) {}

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
  // The page shows whether Pause holds the program.
  void ShowNote(Note note, const std::string& text) override {
    if (note == Note::kPaused) paused_ = !text.empty();
  }

  // What the page shows of the program besides its screen (the frames
  // begun, the count), and where the page's frame
  // cap control goes; nullptr before the program exists.
  void Attach(const ProgramLinks* program) { program_ = program; }
  // After each frame: no thread can raise the backend's attention while
  // frames run, so about once a millisecond, counted in frames, the next
  // event check is made to call Service.
  void FrameDone() {
    if (--frames_to_poll_ == 0) [[unlikely]]
      Poll();
  }

 private:
  // Shows the frame unless one was shown less than the present interval
  // ago and the page has shown the one before (force: in any case), and
  // the program's state; false if held back.
  bool Present(int64_t now_ns, bool force);
  void TakeKeys();
  void TakePageSettings();
  void Yield();
  void Poll();

  Scheduler& scheduler_;
  BackendLinks links_;
  const ProgramLinks* program_ = nullptr;
  bool open_ = false;
  bool woken_ = false;
  bool waited_ = false;      // the program has waited for a key
  bool paused_ = false;      // Pause holds the program
  bool count_told_ = false;  // the page knows the count the animation runs with
  int64_t next_yield_ns_ = 0;
  int64_t last_present_ns_ = 0;
  std::vector<uint32_t> rgba_;  // the canvas's pixels
  uint32_t frames_between_polls_ = 1;
  uint32_t frames_to_poll_ = 1;
  int64_t last_poll_ns_ = 0;
};

// The JavaScript end of the program's end: the page shows it.
void ReportEndToPage(int status, int64_t frames_done);

}  // namespace spiral
