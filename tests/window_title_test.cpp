// The title a desktop window shows of the run.
#include "platform/window/window_title.h"

#include <gtest/gtest.h>

namespace spiral {
namespace {

using Note = Backend::Note;

TEST(WindowTitle, ShowsTheFiguresThenTheNotesInTheirOrder) {
  WindowTitle title;
  EXPECT_EQ(title.Take(), "spiral");
  title.SetNote(Note::kSaved, "saved spiral-0001.png");
  title.SetNote(Note::kRecording, "recording spiral-0001.gif");
  EXPECT_EQ(title.Take(), "spiral - recording spiral-0001.gif - saved spiral-0001.png");
  title.SetNote(Note::kPaused, "paused");
  title.SetRates(59.6f, 23840.4f);
  // New figures take the screenshot's note away; the others stay.
  EXPECT_EQ(title.Take(),
            "spiral - 60 frames/s, 23840 points/s - recording spiral-0001.gif - paused");
  title.SetNote(Note::kRecording, "");
  title.SetNote(Note::kPaused, "");
  EXPECT_EQ(title.Take(), "spiral - 60 frames/s, 23840 points/s");
}

TEST(WindowTitle, TellsTheWindowOnceUntilItTakesTheTitle) {
  WindowTitle title;
  EXPECT_TRUE(title.SetRates(1, 2));
  EXPECT_FALSE(title.SetNote(Note::kPaused, "paused"));  // a word is on its way
  EXPECT_FALSE(title.SetRates(3, 4));
  title.Take();
  EXPECT_TRUE(title.SetNote(Note::kPaused, ""));
  title.Unsent();  // that word could not be sent
  EXPECT_TRUE(title.SetRates(5, 6));
}

}  // namespace
}  // namespace spiral
