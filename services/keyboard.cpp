#include "services/keyboard.h"

#include "platform/backend.h"
#include "services/events.h"
#include "services/program_end.h"

namespace spiral {
namespace {

// Keys that do not end a pause: the shift and lock keys.
bool IsShiftOrLock(Key key) {
  switch (key) {
    case Key::kIns:
    case Key::kCapsLock:
    case Key::kNumLock:
    case Key::kScrollLock:
    case Key::kAlt:
    case Key::kCtrl:
    case Key::kShift:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Keyboard::OnKeyPress(const KeyPress& press) {
  const bool pause =
      press.key == Key::kPause || (press.key == Key::kNumLock && (press.mods & kModCtrl));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pause) {
      paused_ = true;
    } else if (paused_) {
      // The key that ends a pause is taken with it.
      if (!IsShiftOrLock(press.key)) paused_ = false;
    } else if (press.key == Key::kF10 && events_.F10Trapped()) {
      events_.HitF10();
    } else if (IsShiftOrLock(press.key) && press.key != Key::kIns) {
      // Shift, Ctrl, Alt and the lock keys type nothing on their own.
    } else {
      queue_.push_back(press);
    }
  }
  if (pause) events_.Raise(kActivityPause);
  host_.Wake();
}

void Keyboard::SetInputEnded() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    input_ended_ = true;
  }
  host_.Wake();
}

bool Keyboard::Take(KeyPress* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return false;
  *out = queue_.front();
  queue_.pop_front();
  return true;
}

void Keyboard::NoteWaiting() {
  if (waited_) return;
  waited_ = true;
  if (on_first_wait_) on_first_wait_();
}

void Keyboard::Starved() {
  throw ProgramEnd{kExitKeysEnded, "the key script ended while the program waited for a key"};
}

KeyPress Keyboard::WaitKey() {
  NoteWaiting();
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!queue_.empty() && !paused_) {
        KeyPress k = queue_.front();
        queue_.pop_front();
        return k;
      }
      if (input_ended_) Starved();
    }
    if (events_.QuitRequested() && on_quit_) on_quit_();
    host_.Wait(250);
  }
}

void Keyboard::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
}

bool Keyboard::Paused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paused_;
}

void Keyboard::HoldWhilePaused() {
  if (!Paused()) return;
  // The display says so while the run is held, and no longer once it goes
  // on or ends.
  struct PausedNote {
    Backend& host;
    explicit PausedNote(Backend& h) : host(h) { host.ShowNote(Backend::Note::kPaused, "paused"); }
    ~PausedNote() { host.ShowNote(Backend::Note::kPaused, ""); }
    PausedNote(const PausedNote&) = delete;
    PausedNote& operator=(const PausedNote&) = delete;
  } note(host_);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!paused_) return;
      if (input_ended_) Starved();
    }
    if (events_.QuitRequested() && on_quit_) on_quit_();
    host_.Wait(250);
  }
}

}  // namespace spiral
