#include "platform/native/native_platform.h"

#include <cstdio>
#include <utility>

#include "platform/frame/output_file.h"
#include "platform/frame/screenshot.h"
#include "platform/native/process.h"

namespace spiral {

NativePlatform::NativePlatform(BackendMaker make_backend) : make_backend_(std::move(make_backend)) {
  SignalWatcher::BlockTerminationSignals();
}

NativePlatform::~NativePlatform() {
  TearDown();
}

bool NativePlatform::Configure(const RunConfig& config, std::string* error) {
  // --help and --version have written what they write by now, into a
  // closed standard output if so (and failed); a run must not.
  OpenClosedStandardStreams();
  UseFineTimers();
  screenshot_ = config.screenshot;
  recording_.SetFps(config.fps);
  // One file cannot hold both (a device such as /dev/null keeps nothing).
  if (!config.record.empty() && !config.screenshot.empty() &&
      SameFile(config.record, config.screenshot)) {
    if (!InspectPath(config.record).device) {
      *error = "--record and --screenshot name the same file, " + config.record;
      return false;
    }
  }
  // The files the run writes are checked before anything starts, so that a
  // path that cannot be written is a command-line error; a recording's
  // file is made now.
  if (!config.screenshot.empty() && !CheckWritable(config.screenshot, error)) {
    *error = "--screenshot: " + *error;
    return false;
  }
  if (!config.record.empty() && !recording_.Open(config.record, error)) {
    *error = "--record: " + *error;
    return false;
  }
  schedule_thread_ = std::make_unique<ScheduleThread>(scheduler_);
  backend_ = make_backend_(config);
  return true;
}

void NativePlatform::Bind(BackendLinks links) {
  links.display_key = [this](Key key) { PressDisplayKey(key); };
  backend_->Bind(links);
}

void NativePlatform::PressDisplayKey(Key key) {
  if (key == Key::kF9)
    recording_.RequestToggle();
  else
    backend_->PressDisplayKey(key);
}

void NativePlatform::Attach(const ProgramLinks& links) {
  links_ = links;
  // Ended stops the watch, before the program it asks goes away.
  signals_ = std::make_unique<SignalWatcher>(links_.request_quit);
  cap_ = recording_.Cap();
  if (links_.set_frame_cap) links_.set_frame_cap(cap_);
  const std::string into = recording_.RecordingInto();
  if (!into.empty()) backend_->ShowNote(Backend::Note::kRecording, "recording " + into);
}

void NativePlatform::FrameDone(const FrameView& screen) {
  const bool was_recording = recording_.IsRecording();
  recording_.OnFrame(screen);
  if (recording_.IsRecording() == was_recording) [[likely]]
    return;
  // A recording started or stopped by F9 sets the cap from the next frame,
  // and the display's note of it.
  const double cap = recording_.Cap();
  if (cap != cap_) {
    cap_ = cap;
    if (links_.set_frame_cap) links_.set_frame_cap(cap_);
  }
  const std::string into = recording_.RecordingInto();
  backend_->ShowNote(Backend::Note::kRecording, into.empty() ? "" : "recording " + into);
}

void NativePlatform::Ending(const FrameView& screen, int* status) {
  if (!screenshot_.empty() && !WriteScreenshot(screenshot_, screen, &screenshot_error_) &&
      *status == 0)
    *status = 1;
  // A recording that could not be completed fails the run too, though the
  // run went on.
  recording_said_ = recording_.Finish();
  if (recording_.Cut() && *status == 0) *status = 1;
}

void NativePlatform::Ended(int, const std::string& message, int64_t) {
  // Messages go out once the display is closed, after anything the
  // window's libraries said.
  std::fputs(recording_said_.c_str(), stderr);
  if (!screenshot_error_.empty()) std::fprintf(stderr, "spiral: %s\n", screenshot_error_.c_str());
  if (!message.empty()) std::fprintf(stderr, "spiral: %s\n", message.c_str());
  signals_.reset();
  links_ = ProgramLinks{};
}

int NativePlatform::Finish(int status) {
  // A run cut short by an exception has not ended its recording yet.
  std::fputs(recording_.Finish().c_str(), stderr);
  TearDown();
  // A thread stuck on a frozen display is not waited for.
  ExitProcess(status);
}

void NativePlatform::TearDown() {
  signals_.reset();
  schedule_thread_.reset();
  backend_.reset();
}

}  // namespace spiral
