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

}  // namespace
}  // namespace spiral
