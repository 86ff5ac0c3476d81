// The platform of a native process: a window or the headless screen, the
// schedule run by a thread of its own, SIGHUP, SIGINT and SIGTERM as a
// request to end, recordings (--record, F9), and the screenshot an end
// leaves (--screenshot).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/frame/recording.h"
#include "platform/native/schedule_thread.h"
#include "platform/native/signals.h"
#include "platform/platform.h"
#include "platform/timing/pumped_clock.h"

namespace spiral {

class NativePlatform : public Platform {
 public:
  // The backend for a run: headless, or the build's window.
  using BackendMaker = std::function<std::unique_ptr<Backend>(const RunConfig& config)>;

  // Blocks the termination signals in this thread and every thread started
  // from now on (the watcher takes them). Made first thing in main.
  explicit NativePlatform(BackendMaker make_backend);
  ~NativePlatform() override;

  // Also opens closed standard streams on /dev/null.
  bool Configure(const RunConfig& config, std::string* error) override;
  Backend& backend() override { return *backend_; }
  Scheduler& scheduler() override { return scheduler_; }
  TickClock& clock() override { return clock_; }
  void Bind(BackendLinks links) override;
  void PressDisplayKey(Key key) override;
  void Attach(const ProgramLinks& links) override;
  void FrameDone(const FrameView& screen) override;
  void Ending(const FrameView& screen, int* status) override;
  void Ended(int status, const std::string& message, int64_t frames_done) override;
  [[noreturn]] int Finish(int status) override;

 private:
  // Stops the threads and closes the backend, in that order.
  void TearDown();

  BackendMaker make_backend_;
  Scheduler scheduler_;
  PumpedClock clock_{scheduler_};
  std::string screenshot_;        // --screenshot
  std::string screenshot_error_;  // why it could not be saved
  Recording recording_;
  std::string recording_said_;  // how the recording ended, said once the display is closed
  double cap_ = 0;              // the frame cap last given to the program
  ProgramLinks links_;
  std::unique_ptr<ScheduleThread> schedule_thread_;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<SignalWatcher> signals_;
};

}  // namespace spiral
