// Ending the program: the normal end and fatal errors.
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::Char;
using testing::Rig;
using testing::RowText;

TEST(ProgramEnd, EndProgramStopsDispatchWithStatusZero) {
  Rig rig;
  try {
    rig.rt.program.EndProgram();
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitNormal);
    EXPECT_EQ(end.message, "");
  }
  EXPECT_TRUE(rig.rt.events.Terminating());
}

TEST(ProgramEnd, NoGraphicsModeIsAnIllegalFunctionCallWithStatusOne) {
  Rig rig;
  rig.backend.available = false;
  try {
    rig.rt.EnterGraphicsMode();
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitFatal);
    EXPECT_EQ(end.message, "Illegal function call");
  }
}

TEST(ProgramEnd, FatalErrorAtATerminalWaitsForAKey) {
  Rig rig;
  rig.backend.redirected = false;
  ASSERT_TRUE(rig.rt.screen.EnterGraphicsMode());
  rig.rt.screen.PrintText("Points to display(max 400)? ");
  rig.rt.keyboard.OnKeyPress(Char('q'));  // typed before the message: flushed
  // The key that dismisses the message comes once the program waits for it.
  bool waited_for_key = false;
  rig.rt.keyboard.SetOnFirstWait([&] {
    waited_for_key = true;
    rig.Type({Char('x')}, false);
  });
  try {
    rig.rt.program.FatalError("Illegal function call");
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitFatal);
  }
  EXPECT_TRUE(waited_for_key);
  EXPECT_EQ(RowText(rig.rt.screen, 1), "Points to display(max 400)?");
  EXPECT_EQ(RowText(rig.rt.screen, 2), "Illegal function call");
  EXPECT_EQ(RowText(rig.rt.screen, 3), "");
  EXPECT_EQ(RowText(rig.rt.screen, 4), "Hit any key to return to system");
  EXPECT_EQ(rig.rt.screen.CursorRow(), 5);
}

TEST(ProgramEnd, FatalErrorWithRedirectedInputDoesNotWait) {
  Rig rig;
  ASSERT_TRUE(rig.rt.screen.EnterGraphicsMode());
  try {
    rig.rt.program.FatalError("Illegal function call");
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitFatal);
  }
  EXPECT_EQ(rig.backend.waits, 0);
  EXPECT_EQ(RowText(rig.rt.screen, 2), "Illegal function call");
  EXPECT_EQ(RowText(rig.rt.screen, 4), "");
}

TEST(ProgramEnd, ABackendsFailureEndsAtOnceWithItsMessage) {
  // Reported from any thread; the program ends at the next event check or
  // wherever it waits for a key, with status 1, nothing shown, no key
  // awaited.
  for (const bool at_the_prompt : {false, true}) {
    SCOPED_TRACE(at_the_prompt ? "waiting for a key" : "at an event check");
    Rig rig;
    rig.backend.redirected = false;
    ASSERT_TRUE(rig.rt.screen.EnterGraphicsMode());
    rig.backend.links.fail("lost the display");
    try {
      if (at_the_prompt) {
        rig.rt.keyboard.WaitKey();
      } else {
        rig.rt.events.EventCheck();
      }
      FAIL() << "did not end";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, kExitFatal);
      EXPECT_EQ(end.message, "lost the display");
    }
    EXPECT_TRUE(rig.rt.events.Terminating());
    EXPECT_EQ(RowText(rig.rt.screen, 1), "");
  }
}

TEST(ProgramEnd, AskedToEndWhileTheDisplayOpensEndsNormally) {
  // A signal while the window was starting: the display did not open, and
  // the program ends as the signal asked, not with a fatal error.
  Rig rig;
  rig.backend.available = false;
  rig.rt.RequestQuit();
  try {
    rig.rt.EnterGraphicsMode();
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitNormal);
  }
}

TEST(ScriptKeys, DisplayKeysGoToThePlatformAndTheRestToTheProgram) {
  Rig rig;
  ScriptKeySink sink(rig.platform, rig.rt.keyboard);
  const KeyPress keys[] = {testing::Special(Key::kF11),
                           testing::Special(Key::kF9, kModShift),
                           testing::Special(Key::kF12, kModShift),
                           testing::Special(Key::kF12, kModCtrl | kModAlt),
                           testing::Special(Key::kF10),
                           testing::Special(Key::kF1),
                           Char('a'),
                           testing::Special(Key::kEnter)};
  for (const KeyPress& k : keys) sink.OnKeyPress(k);
  EXPECT_EQ(rig.platform.display_keys,
            (std::vector<Key>{Key::kF11, Key::kF9, Key::kF12, Key::kF12}));
  std::vector<Key> program;
  KeyPress k;
  while (rig.rt.keyboard.Take(&k)) program.push_back(k.key);
  EXPECT_EQ(program, (std::vector<Key>{Key::kF10, Key::kF1, Key::kChar, Key::kEnter}));
}

}  // namespace
}  // namespace spiral
