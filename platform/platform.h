// Everything a run of the program needs of what it runs on, made in one
// place (MakePlatform): the backend that shows the screen and takes the
// keys, the schedule of timed work with the clock tick on it, what the
// display keys do, the watch for signals, and what the end leaves behind
// and tells. One implementation per kind of platform: a native process
// (platform/native/) and a web page (platform/web/).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/frame/frame.h"
#include "platform/keys.h"
#include "platform/timing/scheduler.h"
#include "platform/timing/tick_clock.h"

namespace spiral {

// How a run is to be shown and kept, from the command line.
struct RunConfig {
  bool headless = false;    // no window: the screen in memory, keys from a script
  int scale = 0;            // window scale; 0 picks the largest that fits the desktop
  bool fullscreen = false;  // start in fullscreen
  double fps = 0;           // the frame cap asked for; 0 none
  std::string record;       // record the whole run into this GIF, if not empty
  std::string screenshot;   // save the last screen into this PNG, if not empty
  // Draw into a window someone else made, as a screensaver or a wallpaper
  // is given one: the root window (the screensaver's, if it names one), or
  // the window of this id. The pointer is hidden there.
  bool into_root = false;
  uint64_t into_window = 0;
};

// What the platform may ask of the program once it exists.
struct ProgramLinks {
  // End as F10 does (a signal). Any thread.
  std::function<void()> request_quit;
  // The frames begun so far. Main thread.
  std::function<int64_t()> frames_begun;
  // A new frame cap, in frames a second (0 none), from the next frame on.
  // Main thread.
  std::function<void(double fps)> set_frame_cap;
  // The number of points the animation runs with, as read at the prompt
  // and limited to the 400 there is room for; meaningful once frames have
  // begun. Main thread.
  std::function<float()> point_count;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Sets the run up: the backend, the thread of the schedule, a recording's
  // file. False, with the reason, if a file the command line names cannot be
  // had; throws std::system_error if a thread cannot be.
  virtual bool Configure(const RunConfig& config, std::string* error) = 0;

  // After Configure.
  virtual Backend& backend() = 0;
  virtual Scheduler& scheduler() = 0;
  virtual TickClock& clock() = 0;

  // Binds the backend to the services, once: what the services give, and
  // the platform's own link for the display keys the backend takes.
  virtual void Bind(BackendLinks links) = 0;
  // A display key (IsDisplayKey), pressed in the backend or in a key
  // script (any thread): F9 starts or stops a recording, F11 and F12 go to
  // the backend.
  virtual void PressDisplayKey(Key key) = 0;

  // Once the program exists, before it starts.
  virtual void Attach(const ProgramLinks& links) = 0;
  // Main thread, when a frame's point steps are done, with the screen as it
  // stands then.
  virtual void FrameDone(const FrameView& screen) = 0;

  // The program has ended with *status, the screen as it stands; the
  // display is still open. What the end keeps of the screen is saved; a
  // failure to save makes a normal end a fatal one.
  virtual void Ending(const FrameView& screen, int* status) = 0;
  // After the display closed: what the run leaves behind is finished and
  // the end's messages go out, message (if not empty) last.
  virtual void Ended(int status, const std::string& message, int64_t frames_done) = 0;
  // The process is done with the platform, with this exit status. A native
  // process ends here, without waiting for a thread stuck on a frozen
  // display; a page is told and the status returned.
  virtual int Finish(int status) = 0;
};

// The key sink of a key script: display keys go to the platform, as the
// display's own presses of them do, the others on to the program.
class ScriptKeySink : public KeySink {
 public:
  ScriptKeySink(Platform& platform, KeySink& program) : platform_(platform), program_(program) {}
  void OnKeyPress(const KeyPress& press) override {
    if (IsDisplayKey(press.key))
      platform_.PressDisplayKey(press.key);
    else
      program_.OnKeyPress(press);
  }

 private:
  Platform& platform_;
  KeySink& program_;
};

// The platform of this build: a native process, or a web page.
std::unique_ptr<Platform> MakePlatform();

}  // namespace spiral
