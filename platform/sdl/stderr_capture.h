// What is written to standard error held back for a while: libraries
// report there what the caller handles itself (a video driver that finds no
// display), and what they wrote is passed on only when the caller fails.
#pragma once

#include <string>

namespace spiral {

class StderrCapture {
 public:
  // From now on standard error goes into a buffer of its own.
  void Begin();
  bool Active() const { return capture_ >= 0; }
  // Gives standard error back; returns what was written meanwhile.
  std::string End();

 private:
  void Release();
  int saved_ = -1;
  int capture_ = -1;
};

}  // namespace spiral
