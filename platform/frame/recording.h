// The animation recorded as an animated GIF: every frame, as it stands when
// its point steps are done, from --record's first frame to the program's
// end, or between two presses of F9.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/frame/gif_recorder.h"

namespace spiral {

class Recording {
 public:
  // The frame rate a recording runs at when --fps does not say.
  static constexpr double kDefaultFps = 30;

  // next_name gives the file of an F9 recording (empty if none is free).
  explicit Recording(std::function<std::string()> next_name);

  // --fps, 0 if not given: the rate recordings run at.
  void SetFps(double fps) { fps_ = fps; }

  // --record FILE: creates the file now, so that a path that cannot be
  // written is found before anything starts.
  bool Open(const std::string& path, std::string* error);

  // F9, from any thread: a recording starts or stops at the end of the
  // next frame.
  void RequestToggle() { toggle_.store(true, std::memory_order_relaxed); }

  // The frame cap in force: --fps, or kDefaultFps while recording without
  // it; 0 (free) otherwise.
  double Cap() const;

  // Main thread, when a frame's point steps are done: records the frame,
  // and starts or stops a recording F9 asked for. Writing that fails ends
  // the recording with one message on standard error; the program goes on.
  void OnFrame(const FrameView& frame);

  bool IsRecording() const { return recorder_.IsOpen(); }
  // The file being recorded into; empty when none is.
  std::string RecordingInto() const { return recorder_.IsOpen() ? recorder_.path() : ""; }

  // At the program's end, by whatever path: ends the file.
  void Finish();

 private:
  // Ends the file; says where it went if announce.
  void Stop(bool announce);

  double fps_ = 0;
  std::function<std::string()> next_name_;
  std::atomic<bool> toggle_{false};
  GifRecorder recorder_;
  bool started_by_key_ = false;  // F9's recordings say where they went
};

}  // namespace spiral
