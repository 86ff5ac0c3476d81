/*
 * Runs the line editor against a test rig: key presses are queued, ReadLine or InputNumber
 * consumes them, and the returned value is compared along with the screen, the cursor and the
 * count of beeps. Small helpers build key lists that can be nested and joined. Keys have to be
 * queued before the read, or from the on_wait hook while it waits, because the read returns on
 * Enter and otherwise leaves by throwing ProgramEnd. The hook is also how the tests see the
 * editor's cursor, which is gone from the screen once the read is over.
 */
#include "services/line_input.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::Char;
using testing::Rig;
using testing::RowText;
using testing::Special;

using Keys = std::vector<KeyPress>;

Keys Text(const std::string& s) {
  Keys k;
  for (char c : s) k.push_back(Char(c));
  return k;
}
// Returns a list of one key rather than a bare key, so that it can stand next to Text and Times
// inside Seq.
Keys K(Key key, uint8_t mods = kModNone) {
  return {Special(key, mods)};
}
Keys Ctrl(char c) {
  return {Char(c, kModCtrl)};
}
// A count of zero gives an empty list, which adds nothing to a sequence.
Keys Times(int n, const Keys& keys) {
  Keys out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), keys.begin(), keys.end());
  return out;
}
Keys Seq(std::initializer_list<Keys> parts) {
  Keys out;
  for (const Keys& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Cell (row, column) read back pixel by pixel, top row first.
std::vector<uint8_t> Cell(const Screen& screen, int row, int column) {
  std::vector<uint8_t> px;
  // Rows and columns count from 1 but pixels from 0, so column 3 starts at x = 2 * kCellWidth.
  // LowerHalfBlock depends on y being the outer loop.
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x)
      px.push_back(screen.PixelAt((column - 1) * kCellWidth + x, (row - 1) * kCellHeight + y));
  return px;
}
std::vector<uint8_t> BlankCell() {
  return std::vector<uint8_t>(kCellWidth * kCellHeight, 0);
}
// What a blank cell looks like with the overwrite cursor on it.
std::vector<uint8_t> FullBlock() {
  return std::vector<uint8_t>(kCellWidth * kCellHeight, kTextForeground);
}
std::vector<uint8_t> LowerHalfBlock() {
  std::vector<uint8_t> px = BlankCell();
  // Cells are stored row by row, so the second half of the vector is the lower half of the cell.
  for (int i = kCellWidth * kCellHeight / 2; i < kCellWidth * kCellHeight; ++i)
    px[i] = kTextForeground;
  return px;
}

// The framework builds a new fixture for each test, so the queue, screen and beep count of one
// test do not reach the next.
class LineInputTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.rt.EnterGraphicsMode(); }
  Screen& screen() { return rig.rt.screen; }
  LineInput& input() { return rig.rt.input; }
  Rig rig;
};

struct EditCase {
  const char* name;
  Keys keys;  // Enter follows
  std::string line;
  // The exact number of beeps: a missing beep fails the case as much as an extra one.
  int beeps;
};

// Typing overwrites until Ins or Ctrl+R turns on insert mode. Moving the cursor or pressing Ins
// again ends that mode, while Del, Backspace and Tab keep it. In the beeping case the eight keys
// between "a" and "b" each beep once and leave the line as it was.
TEST(LineInput, EditingKeys) {
  // A line holds 255 characters. Typing "yz" after these is refused with one beep for each
  // character, but overwriting inside a full line still works.
  const std::string full(255, 'x');
  const std::string full_y = std::string(1, 'y') + std::string(254, 'x');
  // The next tab stop after 250 characters is 256, one past the limit. Tab therefore adds five
  // blanks and beeps, and the "y" after it beeps too, making two.
  const std::string x250(250, 'x');
  // Words are runs of letters and digits. From the end of "one two3 four", Ctrl+Left lands on the
  // "f", so X gives "Xour". With no word left in that direction the cursor goes to the start or
  // the end of the line, as "  ab" shows: the third step reaches column 1 and X replaces the first
  // blank.
  const EditCase kCases[] = {
      {"plain text", Text("abc"), "abc", 0},
      {"overwrites at start", Seq({Text("abc"), K(Key::kHome), Text("X")}), "Xbc", 0},
      {"Ins inserts", Seq({Text("abc"), K(Key::kHome), K(Key::kIns), Text("XY")}), "XYabc", 0},
      {"Ctrl+R inserts", Seq({Text("abc"), Times(2, K(Key::kLeft)), Ctrl('r'), Text("Z")}), "aZbc",
       0},
      {"Ins twice overwrites", Seq({Text("abc"), K(Key::kHome), Times(2, K(Key::kIns)), Text("X")}),
       "Xbc", 0},
      {"Right ends insert mode",
       Seq({Text("abc"), K(Key::kHome), K(Key::kIns), K(Key::kRight), Text("X")}), "aXc", 0},
      {"Home ends insert mode", Seq({Text("abc"), K(Key::kIns), K(Key::kHome), Text("X")}), "Xbc",
       0},
      {"Del keeps insert mode",
       Seq({Text("abc"), K(Key::kHome), K(Key::kIns), K(Key::kDel), Text("X")}), "Xbc", 0},
      {"Backspace keeps insert mode",
       Seq({Text("abc"), K(Key::kLeft), K(Key::kIns), K(Key::kBackspace), Text("X")}), "aXc", 0},
      {"Tab keeps insert mode",
       Seq({Text("abc"), K(Key::kHome), K(Key::kIns), K(Key::kTab), Text("X")}), "        Xabc", 0},
      {"Backspace", Seq({Text("abc"), K(Key::kBackspace)}), "ab", 0},
      {"Backspace inside", Seq({Text("abc"), K(Key::kLeft), K(Key::kBackspace)}), "ac", 0},
      {"Backspace at start deletes under cursor",
       Seq({Text("abc"), K(Key::kHome), K(Key::kBackspace)}), "bc", 0},
      {"Backspace on empty line", Seq({K(Key::kBackspace), Text("a")}), "a", 0},
      {"Del", Seq({Text("abc"), K(Key::kHome), K(Key::kDel)}), "bc", 0},
      {"Del at end", Seq({Text("abc"), K(Key::kDel)}), "abc", 0},
      {"Right past end adds blanks", Seq({Text("ab"), Times(2, K(Key::kRight)), Text("c")}),
       "ab  c", 0},
      {"Right inside moves", Seq({Text("abc"), K(Key::kHome), K(Key::kRight), Text("X")}), "aXc",
       0},
      {"Left at start stays", Seq({Text("ab"), K(Key::kHome), K(Key::kLeft), Text("X")}), "Xb", 0},
      {"End", Seq({Text("abc"), K(Key::kHome), K(Key::kEnd), Text("d")}), "abcd", 0},
      {"Ctrl+K and Ctrl+N", Seq({Text("abc"), Ctrl('k'), Text("X"), Ctrl('n'), Text("d")}), "Xbcd",
       0},
      {"Ctrl+Left to word start", Seq({Text("one two3 four"), K(Key::kLeft, kModCtrl), Text("X")}),
       "one two3 Xour", 0},
      {"Ctrl+B twice", Seq({Text("one two3 four"), Times(2, Ctrl('b')), Text("X")}),
       "one Xwo3 four", 0},
      {"Ctrl+Left from inside a word",
       Seq({Text("one two"), K(Key::kLeft), K(Key::kLeft, kModCtrl), Text("X")}), "one Xwo", 0},
      {"word left past the first word",
       Seq({Text("  ab"), Times(3, K(Key::kLeft, kModCtrl)), Text("X")}), "X ab", 0},
      {"Ctrl+Right to next word",
       Seq({Text("one two3 four"), K(Key::kHome), K(Key::kRight, kModCtrl), Text("X")}),
       "one Xwo3 four", 0},
      {"Ctrl+F twice", Seq({Text("one two3 four"), K(Key::kHome), Times(2, Ctrl('f')), Text("X")}),
       "one two3 Xour", 0},
      {"word right after the last word",
       Seq({Text("one two"), K(Key::kHome), Times(2, Ctrl('f')), Text("!")}), "one two!", 0},
      {"punctuation separates words", Seq({Text("12+34"), K(Key::kLeft, kModCtrl), Text("X")}),
       "12+X4", 0},
      {"Ctrl+End", Seq({Text("abcdef"), Times(3, K(Key::kLeft)), K(Key::kEnd, kModCtrl)}), "abc",
       0},
      {"Ctrl+E then type", Seq({Text("abcdef"), Times(3, K(Key::kLeft)), Ctrl('e'), Text("X")}),
       "abcX", 0},
      {"Esc", Seq({Text("abc"), K(Key::kEsc), Text("d")}), "d", 0},
      {"Ctrl+U", Seq({Text("abc"), K(Key::kLeft), Ctrl('u'), Text("d")}), "d", 0},
      {"Tab from the start", Seq({K(Key::kTab), Text("x")}), "        x", 0},
      {"Tab to the next stop", Seq({Text("abc"), K(Key::kTab), Text("d")}), "abc     d", 0},
      {"Tab at a stop", Seq({Text("abcdefgh"), K(Key::kTab), Text("i")}), "abcdefgh        i", 0},
      {"Tab overwrites", Seq({Text("abcdefghij"), K(Key::kHome), K(Key::kTab), Text("X")}),
       "        Xj", 0},
      {"Tab inserts",
       Seq({Text("abcdefghij"), K(Key::kHome), K(Key::kIns), K(Key::kTab), Text("X")}),
       "        Xabcdefghij", 0},
      {"Ctrl+Enter ignored", Seq({Text("ab"), K(Key::kEnter, kModCtrl), Text("c")}), "abc", 0},
      {"Ctrl+Enter ends insert mode",
       Seq({Text("ab"), K(Key::kHome), K(Key::kIns), K(Key::kEnter, kModCtrl), Text("X")}), "Xb",
       0},
      {"keys that beep",
       Seq({Text("a"),
            K(Key::kUp),
            K(Key::kDown),
            K(Key::kPgUp),
            K(Key::kPgDn),
            {Char('a', kModAlt)},
            K(Key::kTab, kModShift),
            K(Key::kOther),
            Ctrl('a'),
            Text("b")}),
       "ab", 8},
      {"function keys do nothing",
       Seq({Text("a"), K(Key::kF1), K(Key::kF10), K(Key::kF12), Text("b")}), "ab", 0},
      {"255 characters", Text(full + "yz"), full, 2},
      {"full line refuses Right at end", Seq({Text(full), K(Key::kRight)}), full, 1},
      {"full line refuses insert", Seq({Text(full), K(Key::kHome), K(Key::kIns), Text("y")}), full,
       1},
      {"full line overwrites", Seq({Text(full), K(Key::kHome), Text("y")}), full_y, 0},
      {"Tab stops at the limit", Seq({Text(x250), K(Key::kTab), Text("y")}),
       x250 + std::string(5, ' '), 2},
  };
  for (const EditCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case starts the beep count, the screen and the cursor afresh.
    Rig rig;
    rig.rt.EnterGraphicsMode();
    rig.Type(Seq({c.keys, K(Key::kEnter)}));
    EXPECT_EQ(rig.rt.input.ReadLine(), c.line);
    EXPECT_EQ(rig.backend.beeps, c.beeps);
    // Longer lines run over several rows, so comparing row 1 alone would not do. For shorter ones
    // the expected text loses its trailing blanks, and an empty line gives npos + 1 = 0 and so an
    // empty string.
    if (c.line.size() <= static_cast<size_t>(kTextColumns)) {
      // The echo shows the line, with freed cells blanked.
      EXPECT_EQ(RowText(rig.rt.screen, 1), c.line.substr(0, c.line.find_last_not_of(' ') + 1));
      // The text cursor is left after the line's last character.
      EXPECT_EQ(rig.rt.screen.CursorRow(), 1);
      // The line starts in column 1, so "abc" leaves the cursor in column 4.
      EXPECT_EQ(rig.rt.screen.CursorColumn(), static_cast<int>(c.line.size()) + 1);
    }
  }
}

TEST_F(LineInputTest, FreedCellsAreBlanked) {
  rig.Type(Seq({Text("abcdef"), Times(3, K(Key::kBackspace)), K(Key::kEnter)}));
  EXPECT_EQ(input().ReadLine(), "abc");
  EXPECT_EQ(RowText(screen(), 1), "abc");
  // Column 5 held the "e". Reading its pixels also catches a cursor block left behind.
  EXPECT_EQ(Cell(screen(), 1, 5), BlankCell());
}

TEST_F(LineInputTest, TabStopsCountFromTheLineStart) {
  // The line starts in column 5, so Tab fills columns 5 to 12 and the x lands in column 13. Stops
  // counted from the screen edge would give four blanks instead of eight.
  screen().LocateCursor(1, 5);
  rig.Type(Seq({K(Key::kTab), Text("x"), K(Key::kEnter)}));
  EXPECT_EQ(input().ReadLine(), "        x");
  EXPECT_EQ(RowText(screen(), 1), std::string(12, ' ') + "x");
}

TEST_F(LineInputTest, LongLineRunsOntoTheNextRow) {
  // The first 80 characters fill row 1 and the other five take columns 1 to 5 of row 2, which
  // leaves the cursor in column 6.
  const std::string line = std::string(80, 'a') + "bcdef";
  rig.Type(Seq({Text(line), K(Key::kEnter)}));
  EXPECT_EQ(input().ReadLine(), line);
  EXPECT_EQ(RowText(screen(), 1), std::string(80, 'a'));
  EXPECT_EQ(RowText(screen(), 2), "bcdef");
  EXPECT_EQ(screen().CursorRow(), 2);
  EXPECT_EQ(screen().CursorColumn(), 6);
}

TEST_F(LineInputTest, LongLineScrollsAtTheBottom) {
  screen().LocateCursor(29, 75);
  // Six digits fit in columns 75 to 80 and the other four wrap, which scrolls the start of the
  // line up to row 28. Home must follow it there, or X would land on the wrong row.
  rig.Type(Seq({Text("0123456789"), K(Key::kHome), Text("X"), K(Key::kEnter)}));
  EXPECT_EQ(input().ReadLine(), "X123456789");
  EXPECT_EQ(RowText(screen(), 28), std::string(74, ' ') + "X12345");
  EXPECT_EQ(RowText(screen(), 29), "6789");
  EXPECT_EQ(screen().CursorRow(), 29);
  EXPECT_EQ(screen().CursorColumn(), 5);
}

TEST_F(LineInputTest, LineFillingTheRowEndsWithoutABlankRow) {
  // The editor's cursor shows in column 1 of the next row, so the screen
  // scrolls; ending the line then goes to that row, not one further.
  screen().LocateCursor(29, 71);
  // Ten characters from column 71 end exactly in column 80.
  rig.Type(Seq({Text("0123456789"), K(Key::kEnter)}));
  EXPECT_EQ(input().ReadLine(), "0123456789");
  screen().EndLine();
  EXPECT_EQ(RowText(screen(), 28), std::string(70, ' ') + "0123456789");
  EXPECT_EQ(screen().CursorRow(), 29);
  EXPECT_EQ(screen().CursorColumn(), 1);
}

TEST_F(LineInputTest, EmptyLineAfterAPromptFillingTheRow) {
  screen().LocateCursor(29, 1);
  // The prompt is 80 characters long, so the read begins with the cursor already past the end of
  // the row. Finding the prompt in row 28 shows that the screen scrolled once, not twice.
  screen().PrintText(std::string(79, 'p') + "?");
  rig.Type(K(Key::kEnter));
  EXPECT_EQ(input().ReadLine(), "");
  screen().EndLine();
  EXPECT_EQ(RowText(screen(), 28), std::string(79, 'p') + "?");
  EXPECT_EQ(screen().CursorRow(), 29);
  EXPECT_EQ(screen().CursorColumn(), 1);
}

TEST_F(LineInputTest, CursorShownWhileWaiting) {
  std::vector<std::vector<uint8_t>> seen;
  // The hook runs when the editor has used up its keys and waits. The first call looks at the
  // overwrite cursor and sends Ins; the second looks at the insert cursor and ends the line.
  rig.backend.on_wait = [&] {
    seen.push_back(Cell(screen(), 1, 3));
    if (seen.size() == 1) rig.Type(K(Key::kIns), false);
    // Left moves the cursor from the blank cell onto the "b" before Enter, so the checks below
    // also cover a cursor that stood on a letter.
    if (seen.size() == 2) rig.Type(Seq({K(Key::kLeft), K(Key::kEnter)}), false);
  };
  rig.Type(Text("ab"), false);
  EXPECT_EQ(input().ReadLine(), "ab");
  // Stops here if the hook ran too seldom, before seen[1] is read.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], FullBlock()) << "overwrite mode shows a full block";
  EXPECT_EQ(seen[1], LowerHalfBlock()) << "insert mode shows the lower half";
  // Nothing stays inverted: the cells hold the text and blanks only.
  EXPECT_EQ(RowText(screen(), 1), "ab");
  EXPECT_EQ(Cell(screen(), 1, 3), BlankCell());
}

// Keys that leave the cursor at the end of the line show the mode only
// through the cursor's shape.
TEST(LineInput, CursorShapeFollowsTheMode) {
  struct ShapeCase {
    const char* name;
    Keys keys;   // after "abc" and Ins
    // Tab goes from column 4 to column 9: three letters and five blanks fill the first eight.
    int column;  // where the cursor then is
    bool insert;
  };
  const ShapeCase kCases[] = {
      {"Ins", {}, 4, true},
      {"Ins again", K(Key::kIns), 4, false},
      {"Ctrl+R", Ctrl('r'), 4, false},
      {"Ctrl+End", K(Key::kEnd, kModCtrl), 4, false},
      {"Ctrl+E", Ctrl('e'), 4, false},
      {"Esc", K(Key::kEsc), 1, false},
      {"Ctrl+U", Ctrl('u'), 1, false},
      {"End", K(Key::kEnd), 4, false},
      {"Ctrl+Enter", K(Key::kEnter, kModCtrl), 4, false},
      {"Backspace", K(Key::kBackspace), 3, true},
      {"Del", K(Key::kDel), 4, true},
      {"Tab", K(Key::kTab), 9, true},
      {"beeping key", K(Key::kUp), 4, true},
  };
  for (const ShapeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.rt.EnterGraphicsMode();
    std::vector<uint8_t> seen;
    // If the cursor were in another column, the cell read here would match neither block, so the
    // case checks the position as well as the shape. The Enter sent from the hook then lets
    // ReadLine return.
    rig.backend.on_wait = [&] {
      seen = Cell(rig.rt.screen, 1, c.column);
      rig.Type(K(Key::kEnter));
    };
    rig.Type(Seq({Text("abc"), K(Key::kIns), c.keys}), false);
    rig.rt.input.ReadLine();
    EXPECT_EQ(seen, c.insert ? LowerHalfBlock() : FullBlock());
  }
}

TEST_F(LineInputTest, CursorRemovedWhenTheKeysRunOut) {
  rig.Type(Text("ab"));
  try {
    // With no Enter queued, the read leaves by exception, and the cursor block has to be wiped on
    // that way out too.
    input().ReadLine();
    FAIL() << "no Enter came, the wait should end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitKeysEnded);
  }
  EXPECT_EQ(RowText(screen(), 1), "ab");
  EXPECT_EQ(Cell(screen(), 1, 3), BlankCell());
}

// The break text must follow the whole line wherever the cursor is. After Home the cursor is on
// the "1", and printing from there would overwrite "12".
TEST(LineInput, BreakEndsAfterTheTypedText) {
  struct BreakCase {
    const char* name;
    Keys keys;
  };
  const BreakCase kCases[] = {
      {"Ctrl+C", Seq({Text("12"), Ctrl('c'), Text("34")})},
      {"Ctrl+Break", Seq({Text("12"), K(Key::kBreak, kModCtrl), Text("34")})},
      {"cursor inside the line", Seq({Text("12"), K(Key::kHome), Ctrl('c'), Text("34")})},
      {"insert mode", Seq({Text("12"), K(Key::kLeft), K(Key::kIns), Ctrl('c')})},
  };
  for (const BreakCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.rt.EnterGraphicsMode();
    rig.rt.screen.PrintText("Points? ");
    rig.Type(c.keys);
    try {
      rig.rt.input.ReadLine();
      // ADD_FAILURE records the failure without leaving the test, so the remaining cases still
      // run.
      ADD_FAILURE() << "the break should end the program";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, kExitFatal);
    }
    EXPECT_EQ(RowText(rig.rt.screen, 1), "Points? 12*Break*");
    KeyPress left;
    // The "34" typed after the break must not remain for a later read.
    EXPECT_FALSE(rig.rt.keyboard.Take(&left)) << "the keyboard queue is emptied";
  }
}

// The prompt is followed by "? ", so the two typed blanks make three in front of the 12. The
// blanks do not affect the value, and the cursor ends at the start of the next row.
TEST_F(LineInputTest, AcceptedNumber) {
  rig.TypeText("  12\n");
  EXPECT_EQ(input().InputNumber("Points to display(max 400)"), 12.0f);
  EXPECT_EQ(RowText(screen(), 1), "Points to display(max 400)?   12");
  EXPECT_EQ(screen().CursorRow(), 2);
  EXPECT_EQ(screen().CursorColumn(), 1);
}

// An empty line is accepted as 0 and is not asked again.
TEST_F(LineInputTest, EmptyLineGivesZero) {
  rig.TypeText("\n");
  EXPECT_EQ(input().InputNumber("Points to display(max 400)"), 0.0f);
  EXPECT_EQ(RowText(screen(), 1), "Points to display(max 400)?");
}

// A refused line is followed by an empty row, the messages and the prompt again. Overflow and Type
// mismatch get a row of their own above "Redo from start": 1e40 is beyond the largest single,
// about 3.4e38, and 32768% is one above the 16-bit limit of 32767.
TEST(LineInput, RejectedLinesAskAgain) {
  struct LayoutCase {
    const char* typed;
    std::vector<std::string> rows;  // rows 1.. after the second answer, "7"
  };
  const std::string prompt = "Points to display(max 400)? ";
  const LayoutCase kCases[] = {
      {"abc", {prompt + "abc", "", "Redo from start", prompt + "7"}},
      {"1,2", {prompt + "1,2", "", "Redo from start", prompt + "7"}},
      {"1e40", {prompt + "1e40", "", "Overflow", "Redo from start", prompt + "7"}},
      {"32768%", {prompt + "32768%", "", "Type mismatch", "Redo from start", prompt + "7"}},
  };
  for (const LayoutCase& c : kCases) {
    SCOPED_TRACE(c.typed);
    Rig rig;
    rig.rt.EnterGraphicsMode();
    // Both answers are queued at once, so the 7 must survive the refusal of the first line.
    rig.TypeText(std::string(c.typed) + "\n7\n");
    EXPECT_EQ(rig.rt.input.InputNumber("Points to display(max 400)"), 7.0f);
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(RowText(rig.rt.screen, static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
    // The row after the last expected one is empty and holds the cursor, so nothing more was
    // printed: the 1e40 case fills five rows and ends on row 6.
    EXPECT_EQ(RowText(rig.rt.screen, static_cast<int>(c.rows.size()) + 1), "");
    EXPECT_EQ(rig.rt.screen.CursorRow(), static_cast<int>(c.rows.size()) + 1);
  }
}

}  // namespace
}  // namespace spiral
