// What the services need of a display: the graphics screen, the keys typed
// there, a way to sleep until something happens, and the beep. One
// implementation per kind of display (headless, a desktop window, a web
// page); the platform (platform/platform.h) picks one.
#pragma once

#include <functional>
#include <string>

#include "platform/frame/frame.h"
#include "platform/keys.h"

namespace spiral {

// How a backend reaches what it serves; given once, before Open.
struct BackendLinks {
  KeySink* keys = nullptr;  // where the backend's own key presses go (any thread)
  // The backend has something for the event check: the next check calls
  // Service on the main thread (any thread).
  std::function<void()> attention;
  // The user asked to end, for example by closing the window (any thread).
  std::function<void()> request_quit;
  // A display key (IsDisplayKey) pressed in the backend's own keyboard:
  // the platform's to handle, never the program's (any thread).
  std::function<void(Key key)> display_key;
  FrameView frame{nullptr, nullptr};  // the live screen: what a present shows
  // The backend cannot go on (the display is gone): the program ends at
  // once as after a fatal error with this message, without waiting for a
  // key (any thread).
  std::function<void(const std::string& message)> fail;
};

// F9, F11 and F12 belong to the display, whatever the modifiers: F9 starts
// or stops a numbered recording, F11 switches fullscreen on or off, F12
// saves a numbered screenshot in the current folder. The program itself
// never sees them.
constexpr bool IsDisplayKey(Key key) {
  return key == Key::kF9 || key == Key::kF11 || key == Key::kF12;
}

class Backend {
 public:
  virtual ~Backend() = default;

  // Switches to the graphics screen. Returns false, with the reason in
  // *why, if this platform cannot show it.
  virtual bool Open(std::string* why) = 0;
  // Returns the display to what it was before Open. Safe to call when not
  // open.
  virtual void Close() = 0;
  // As Close, when the process ends right after: what the end of the
  // process takes down by itself (a window, with the connection to its
  // display) may be left to it, so that the end does not wait for it.
  virtual void CloseAtEnd() { Close(); }
  // Once, before Open.
  virtual void Bind(const BackendLinks& links) = 0;
  // True if key presses come from the backend itself (a window, a page);
  // without, keys come only from a key script.
  virtual bool HasKeys() const = 0;

  // Main thread, from the event check's slow path after attention: handle
  // what the backend has pending (window events, a present that is due).
  virtual void Service() = 0;
  // Main thread: show the frame if it is due, then sleep until something may
  // have happened (a key, a window event) or timeout_ms passes. Never a busy
  // wait.
  virtual void Wait(int timeout_ms) = 0;
  // Any thread: end a Wait early.
  virtual void Wake() = 0;
  // A short tone where audio exists, nothing otherwise.
  virtual void Beep() = 0;
  // F11 or F12, pressed in the backend or in a key script: the backend
  // switches fullscreen, or saves what it shows (any thread). A backend
  // without the means does nothing.
  virtual void PressDisplayKey(Key key);
  // True if standard input or output is not a terminal (fatal errors then
  // do not wait for a key).
  virtual bool Redirected();

  // What the display shows of the run beside the screen, where it has a
  // place for it (a window's title), outside the picture the program
  // draws: the rate display's two figures as they are shown, and a short
  // note of each kind, which an empty text takes away. Any thread; a
  // backend without such a place shows nothing.
  enum class Note { kRecording, kPaused, kSaved };
  virtual void ShowRates(float /*frames_per_second*/, float /*points_per_second*/) {}
  virtual void ShowNote(Note /*note*/, const std::string& /*text*/) {}
};

}  // namespace spiral
