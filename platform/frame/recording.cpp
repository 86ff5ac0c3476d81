/*
 * Drives one GifRecorder from the frame loop: each call to OnFrame first takes at most one pending
 * toggle, then appends the frame if a recording is open. Stop builds the closing message, which
 * OnFrame prints and Finish returns to its caller.
 */
#include "platform/frame/recording.h"

#include <cstdio>
#include <string>

namespace spiral {
namespace {

std::string Frames(int64_t n) {
  return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

}  // namespace

bool Recording::Open(const std::string& path, std::string* error) {
  started_by_key_ = false;
  return recorder_.Open(path, error);
}

double Recording::Cap() const {
  if (fps_ > 0) return fps_;
  // The same fallback rate as in OnFrame, so the pace matches the delays stored.
  return recorder_.IsOpen() ? kDefaultFps : 0;
}

void Recording::OnFrame(const FrameView& frame) {
  // A plain load first: the frame loop pays for no atomic write. One press
  // is taken a frame (only this thread takes them), so that each starts or
  // stops a recording of its own.
  if (toggles_.load(std::memory_order_relaxed) > 0) {
    toggles_.fetch_sub(1, std::memory_order_relaxed);
    if (recorder_.IsOpen()) {
      std::fputs(Stop(true).c_str(), stderr);
      // The frame that takes a stopping press is not recorded; one that takes a starting press
      // falls through and becomes frame 1.
      return;
    }
    std::string error;
    if (!recorder_.OpenNumbered("gif", &error)) {
      std::fprintf(stderr, "spiral: %s\n", error.c_str());
      return;
    }
    started_by_key_ = true;
    std::fprintf(stderr, "spiral: recording %s (F9 stops)\n", recorder_.path().c_str());
  }
  if (!recorder_.IsOpen()) return;
  const double fps = fps_ > 0 ? fps_ : kDefaultFps;
  std::string error;
  // frames() counts those already written, hence the + 1; at 60 fps the delays run 1, 2, 2.
  if (!recorder_.AddFrame(frame, GifRecorder::FrameDelay(fps, recorder_.frames() + 1), &error)) {
    cut_ = true;
    // The failed AddFrame has closed the file, so later frames return early and this prints once.
    std::fprintf(stderr, "spiral: recording cut after %s: %s\n", Frames(recorder_.frames()).c_str(),
                 error.c_str());
  }
}

// Call only while open: a closed recorder's Finish succeeds too, and the old path and count would
// be reported again.
std::string Recording::Stop(bool announce) {
  const std::string path = recorder_.path();
  const int64_t frames = recorder_.frames();
  std::string error, said;
  if (!recorder_.Finish(&error)) {
    cut_ = true;
    said = "spiral: recording cut after " + Frames(frames) + ": " + error + "\n";
  } else if (frames == 0) {
    said = "spiral: nothing recorded into " + path + ": the program ended before its first frame\n";
  } else if (announce) {
    said = "spiral: recorded " + Frames(frames) + " into " + path + "\n";
  }
  started_by_key_ = false;
  return said;
}

std::string Recording::Finish() {
  return recorder_.IsOpen() ? Stop(started_by_key_) : std::string();
}

}  // namespace spiral
