#include "platform/frame/recording.h"

#include <cstdio>
#include <utility>

namespace spiral {

Recording::Recording(std::function<std::string()> next_name) : next_name_(std::move(next_name)) {}

bool Recording::Open(const std::string& path, std::string* error) {
  started_by_key_ = false;
  return recorder_.Open(path, error);
}

double Recording::Cap() const {
  if (fps_ > 0) return fps_;
  return recorder_.IsOpen() ? kDefaultFps : 0;
}

void Recording::OnFrame(const FrameView& frame) {
  // A plain load first: the frame loop pays for no atomic write.
  if (toggle_.load(std::memory_order_relaxed) &&
      toggle_.exchange(false, std::memory_order_relaxed)) {
    if (recorder_.IsOpen()) {
      Stop(true);
      return;
    }
    const std::string path = next_name_ ? next_name_() : std::string();
    std::string error;
    if (path.empty()) {
      std::fprintf(stderr, "spiral: no free recording name left in this folder\n");
      return;
    }
    if (!recorder_.Open(path, &error)) {
      std::fprintf(stderr, "spiral: %s\n", error.c_str());
      return;
    }
    started_by_key_ = true;
    std::fprintf(stderr, "spiral: recording %s (F9 stops)\n", path.c_str());
  }
  if (!recorder_.IsOpen()) return;
  const double fps = fps_ > 0 ? fps_ : kDefaultFps;
  std::string error;
  if (!recorder_.AddFrame(frame, GifRecorder::FrameDelay(fps, recorder_.frames() + 1), &error)) {
    std::fprintf(stderr, "spiral: recording cut after %lld frames: %s\n",
                 static_cast<long long>(recorder_.frames()), error.c_str());
  }
}

void Recording::Stop(bool announce) {
  const std::string path = recorder_.path();
  const int64_t frames = recorder_.frames();
  std::string error;
  if (!recorder_.Finish(&error)) {
    std::fprintf(stderr, "spiral: recording cut after %lld frames: %s\n",
                 static_cast<long long>(frames), error.c_str());
  } else if (frames == 0) {
    std::fprintf(stderr,
                 "spiral: nothing recorded into %s: the program ended before its first frame\n",
                 path.c_str());
  } else if (announce) {
    std::fprintf(stderr, "spiral: recorded %lld frames into %s\n", static_cast<long long>(frames),
                 path.c_str());
  }
  started_by_key_ = false;
}

void Recording::Finish() {
  if (recorder_.IsOpen()) Stop(started_by_key_);
}

}  // namespace spiral
