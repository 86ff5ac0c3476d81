// The keyboard source: F10 and Pause are taken here, everything else is
// queued for the line editor.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/keys.h"

namespace spiral {

class Events;
class Backend;

class Keyboard : public KeySink {
 public:
  Keyboard(Events& events, Backend& host) : events_(events), host_(host) {}

  // Any thread.
  void OnKeyPress(const KeyPress& press) override;
  // No more keys will ever come (a headless run whose key script is done).
  void SetInputEnded();

  // Main thread.
  bool Take(KeyPress* out);  // the next queued key, false if none
  // Sleeps until a key is queued and takes it. Ends the program if the
  // window is closed meanwhile, and throws ProgramEnd{kExitKeysEnded} if no
  // key can come any more.
  KeyPress WaitKey();
  void Flush();
  bool Paused() const;
  // Holds until the pause ends (another key, not a modifier or lock key).
  void HoldWhilePaused();
  // Called once, the first time the program waits for a key.
  void SetOnFirstWait(std::function<void()> fn) { on_first_wait_ = std::move(fn); }
  // Called when the window closes while the program waits for a key.
  void SetOnQuit(std::function<void()> fn) { on_quit_ = std::move(fn); }

 private:
  void NoteWaiting();
  [[noreturn]] void Starved();

  Events& events_;
  Backend& host_;
  mutable std::mutex mutex_;
  std::deque<KeyPress> queue_;
  bool paused_ = false;
  bool input_ended_ = false;
  bool waited_ = false;
  std::function<void()> on_first_wait_;
  std::function<void()> on_quit_;
};

}  // namespace spiral
