// The platform of a web page: the page's backend, which also runs the
// schedule of timed work, and the end shown on the page. A page has no
// signals, files or recordings, and its F11 is the page's own.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/timing/pumped_clock.h"
#include "platform/web/web_backend.h"

namespace spiral {

class PagePlatform : public Platform {
 public:
  bool Configure(const RunConfig& config, std::string* error) override;
  Backend& backend() override { return backend_; }
  Scheduler& scheduler() override { return scheduler_; }
  TickClock& clock() override { return clock_; }
  void Bind(BackendLinks links) override;
  void PressDisplayKey(Key) override {}
  void Attach(const ProgramLinks& links) override;
  void FrameDone(const FrameView&) override { backend_.FrameDone(); }
  void Ending(const FrameView&, int*) override {}
  void Ended(int status, const std::string& message, int64_t frames_done) override;
  int Finish(int status) override;

 private:
  Scheduler scheduler_;
  PumpedClock clock_{scheduler_};
  WebBackend backend_{scheduler_};
  ProgramLinks links_;
  bool reported_ = false;  // the page was told of the end
};

}  // namespace spiral
