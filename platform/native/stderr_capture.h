// What libraries write to standard error, held back while they start: they
// report there what the program handles itself (a video driver that finds
// no display, a sound library without its configuration), and what they
// wrote is passed on only when the caller fails.
//
// Standard error belongs to the whole process, so a capture never holds
// what the program itself says meanwhile, from any thread: its own lines
// ("spiral: ...") pass through at once, as does everything from a
// sanitizer's report on (lines beginning with "=="); only the rest is held.
// One capture at a time; the process's end gives standard error back
// (GiveBack), from whichever capture a thread left running still holds.
#pragma once

#include <string>

namespace spiral {

class StderrCapture {
 public:
  StderrCapture() = default;
  ~StderrCapture() { End(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // From now on standard error goes through the capture. Nothing is
  // captured while another capture is on, or when no thread can be had to
  // pass the program's lines through.
  void Begin();
  bool Active() const;
  // Gives standard error back; returns what was held (empty if the
  // capture was given back already).
  std::string End();

  // Any thread: standard error is given back now, and what the capture on
  // held is dropped. Called as the process ends.
  static void GiveBack();

 private:
  unsigned id_ = 0;  // which capture this one began, 0 if none
};

}  // namespace spiral
