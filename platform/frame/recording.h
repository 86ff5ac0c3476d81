// The animation recorded as an animated GIF: every frame, as it stands when
// its point steps are done, from --record's first frame to the program's
// end, or between two presses of F9.
#pragma once

#include <atomic>
#include <string>

#include "platform/frame/gif_recorder.h"

namespace spiral {

class Recording {
 public:
  // The frame rate a recording runs at when --fps does not say.
  static constexpr double kDefaultFps = 30;

  // --fps, 0 if not given: the rate recordings run at.
  void SetFps(double fps) { fps_ = fps; }

  // --record FILE: makes the file it writes now, so that a path that
  // cannot be written is found before anything starts; FILE itself is
  // replaced only once there is a frame.
  bool Open(const std::string& path, std::string* error);

  // F9, from any thread: a recording starts or stops at the end of the
  // next frame. Presses faster than the frames are counted, and taken one
  // a frame.
  void RequestToggle() { toggles_.fetch_add(1, std::memory_order_relaxed); }

  // The frame cap in force: --fps, or kDefaultFps while recording without
  // it; 0 (free) otherwise.
  double Cap() const;

  // Main thread, when a frame's point steps are done: records the frame,
  // and starts or stops a recording F9 asked for (a numbered GIF in the
  // current folder). Writing that fails ends the recording with one
  // message on standard error; the program goes on.
  void OnFrame(const FrameView& frame);

  bool IsRecording() const { return recorder_.IsOpen(); }
  // The file being recorded into; empty when none is.
  std::string RecordingInto() const { return recorder_.IsOpen() ? recorder_.path() : ""; }

  // At the program's end, by whatever path: ends the file. Returns what
  // is to be said of it on standard error (lines, or nothing).
  std::string Finish();

  // True once a recording was cut by a write error.
  bool Cut() const { return cut_; }

 private:
  // Ends the file; the lines that say how it ended, and where it went if
  // announce.
  std::string Stop(bool announce);

  double fps_ = 0;
  std::atomic<int> toggles_{0};  // F9 presses not yet taken
  bool cut_ = false;
  GifRecorder recorder_;
  bool started_by_key_ = false;  // F9's recordings say where they went
};

}  // namespace spiral
