/*
 * The setters store their text under the mutex and then raise a flag; Take lowers it and joins the
 * non-empty pieces.
 */
#include "platform/window/window_title.h"

#include <cstdio>

namespace spiral {

bool WindowTitle::SetRates(float frames_per_second, float points_per_second) {
  char text[96];
  std::snprintf(text, sizeof text, "%.0f frames/s, %.0f points/s",
                static_cast<double>(frames_per_second), static_cast<double>(points_per_second));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    rates_ = text;
    // A screenshot's note stays until the figures change.
    notes_[static_cast<int>(Backend::Note::kSaved)].clear();
  }
  // True only for the first change since the flag was last lowered.
  return !told_.exchange(true);
}

bool WindowTitle::SetNote(Backend::Note note, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    notes_[static_cast<int>(note)] = text;
  }
  return !told_.exchange(true);
}

std::string WindowTitle::Take() {
  // Lowered before the strings are read: lowered afterwards, it could wipe out the word of a
  // change this title missed.
  told_ = false;
  std::string title = "spiral";
  std::lock_guard<std::mutex> lock(mutex_);
  if (!rates_.empty()) title += " - " + rates_;
  for (const std::string& note : notes_)
    if (!note.empty()) title += " - " + note;
  return title;
}

}  // namespace spiral
