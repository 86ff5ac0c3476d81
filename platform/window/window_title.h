// What a desktop window's title shows of the run: "spiral", the rate
// display's two figures, then the notes (recording, paused, saved), each
// after " - ". The figures and notes are set from any thread; the window's
// own thread takes the text when told that it changed.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/backend.h"

namespace spiral {

class WindowTitle {
 public:
  // Each returns true when the window must be told of the change: no word
  // of an earlier one is on its way yet.
  bool SetRates(float frames_per_second, float points_per_second);
  bool SetNote(Backend::Note note, const std::string& text);
  // The word could not be sent: the next change tries again.
  void Unsent() { told_ = false; }
  // The window's thread, told: the title as it stands now. A change from
  // now on tells the window again.
  std::string Take();

 private:
  std::mutex mutex_;
  std::string rates_;     // under mutex_
  std::string notes_[3];  // under mutex_, by Backend::Note
  std::atomic<bool> told_{false};
};

}  // namespace spiral
