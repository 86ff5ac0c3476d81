// Fuzz target: the line editor fed any sequence of key presses, ending in
// Enter.
//
// Input: a byte for the row the prompt starts on, a byte for the prompt's
// length (0..80, so that the line may start anywhere on a row, or on the
// next row after a full one), then one key a byte: printable bytes type
// themselves, the others pick a special key, with or without modifiers
// (0xFF n k types key k n times, to reach the 255-character limit cheaply).
// Break keys (Ctrl+C, Ctrl+Break) and Pause are left out: they end or hold
// the input rather than edit it.
//
// The editor must return once Enter comes, with at most 255 printable
// characters; the screen must then show exactly the prompt and that line
// after it (wrapped at column 80, the screen scrolled as far as the line
// needed, no cursor left inverted, nothing else), and the text cursor must
// stand right after the line.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/keys.h"
#include "platform/script/key_script.h"
#include "services/font.h"
#include "services/program_end.h"
#include "services/screen.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fakes.h"

namespace {

using spiral::Key;
using spiral::KeyPress;
using spiral::testing::Char;
using spiral::testing::Special;

const std::vector<KeyPress>& SpecialKeys() {
  using spiral::kModAlt;
  using spiral::kModCtrl;
  using spiral::kModShift;
  static const std::vector<KeyPress> keys = {
      Special(Key::kBackspace),
      Special(Key::kDel),
      Special(Key::kLeft),
      Special(Key::kRight),
      Special(Key::kHome),
      Special(Key::kEnd),
      Special(Key::kLeft, kModCtrl),
      Special(Key::kRight, kModCtrl),
      Special(Key::kEnd, kModCtrl),
      Special(Key::kHome, kModCtrl),
      Special(Key::kEsc),
      Special(Key::kIns),
      Special(Key::kTab),
      Special(Key::kTab, kModShift),
      Special(Key::kTab, kModCtrl),
      Special(Key::kEnter, kModCtrl),
      Special(Key::kUp),
      Special(Key::kDown),
      Special(Key::kPgUp),
      Special(Key::kPgDn),
      Special(Key::kF1),
      Special(Key::kF10),
      Special(Key::kF11),
      Special(Key::kF12),
      Special(Key::kOther),
      Special(Key::kNumLock),
      Special(Key::kCapsLock),
      Special(Key::kScrollLock),
      Special(Key::kShift),
      Special(Key::kCtrl),
      Special(Key::kAlt),
      Special(Key::kLeft, kModShift),
      Special(Key::kRight, kModShift),
      Special(Key::kHome, kModShift),
      Special(Key::kDel, kModShift),
      Special(Key::kBackspace, kModShift),
      Special(Key::kIns, kModShift),
      Special(Key::kLeft, kModAlt),
      Special(Key::kBackspace, kModCtrl),
      Char('k', kModCtrl),
      Char('n', kModCtrl),
      Char('b', kModCtrl),
      Char('f', kModCtrl),
      Char('e', kModCtrl),
      Char('u', kModCtrl),
      Char('r', kModCtrl),
      Char('x', kModCtrl),
      Char('a', kModAlt),
      Char('1', kModAlt),
      Char(' ', kModCtrl),
      Char('a', kModShift),
      Char('1', kModShift),
  };
  return keys;
}

KeyPress KeyFor(uint8_t b) {
  if (b >= ' ' && b <= '~') return spiral::CharPress(static_cast<char>(b));
  const auto& specials = SpecialKeys();
  return specials[b % specials.size()];
}

// Glyph rows to character, for reading the screen back.
const std::unordered_map<std::string, char>& GlyphTable() {
  static const auto table = [] {
    std::unordered_map<std::string, char> t;
    for (int c = 32; c < 127; ++c) {
      const auto* rows = spiral::GlyphRows(static_cast<char>(c));
      t.emplace(std::string(reinterpret_cast<const char*>(rows), spiral::kCellHeight),
                static_cast<char>(c));
    }
    return t;
  }();
  return table;
}

// The character in a cell, or 0 if the cell is not a glyph in attributes 0
// and 15.
char ReadCell(const spiral::Screen& screen, int row, int column) {
  std::string rows(spiral::kCellHeight, '\0');
  for (int y = 0; y < spiral::kCellHeight; ++y) {
    uint8_t bits = 0;
    for (int x = 0; x < spiral::kCellWidth; ++x) {
      const uint8_t p = screen.PixelAt((column - 1) * spiral::kCellWidth + x,
                                       (row - 1) * spiral::kCellHeight + y);
      if (p == spiral::kTextForeground) {
        bits = static_cast<uint8_t>(bits | (0x80 >> x));
      } else if (p != spiral::kTextBackground) {
        return 0;
      }
    }
    rows[static_cast<size_t>(y)] = static_cast<char>(bits);
  }
  const auto& table = GlyphTable();
  const auto it = table.find(rows);
  return it == table.end() ? 0 : it->second;
}

bool RowIsBlank(const spiral::Screen& screen, int row) {
  static const std::array<uint8_t, spiral::kScreenWidth * spiral::kCellHeight> zeros{};
  return std::memcmp(screen.Pixels() + (row - 1) * spiral::kCellHeight * spiral::kScreenWidth,
                     zeros.data(), zeros.size()) == 0;
}

constexpr int kColumns = spiral::kTextColumns;

// The text screen expected when prompt and line were written from the
// start of `row` and the screen then scrolled up `scrolled` rows.
std::vector<std::string> ExpectedRows(int row, const std::string& text, int scrolled) {
  std::vector<std::string> rows(spiral::kTextRows + 1, std::string(kColumns, ' '));
  for (size_t j = 0; j < text.size(); ++j) {
    const int r = row + static_cast<int>(j) / kColumns - scrolled;
    if (r >= 1 && r <= spiral::kScrollRows) rows[static_cast<size_t>(r)][j % kColumns] = text[j];
  }
  return rows;
}

bool ScreenShows(const spiral::Screen& screen, const std::vector<std::string>& rows) {
  for (int r = 1; r <= spiral::kTextRows; ++r) {
    const std::string& want = rows[static_cast<size_t>(r)];
    if (want.find_first_not_of(' ') == std::string::npos) {
      if (!RowIsBlank(screen, r)) return false;
      continue;
    }
    for (int c = 1; c <= kColumns; ++c)
      if (ReadCell(screen, r, c) != want[static_cast<size_t>(c - 1)]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return -1;
  const int row = data[0] % spiral::kScrollRows + 1;
  const size_t prompt_length = data[1] % (kColumns + 1);
  std::vector<KeyPress> keys;
  constexpr size_t kMaxKeys = 4096;
  for (size_t i = 2; i < size && keys.size() < kMaxKeys; ++i) {
    if (data[i] == 0xFF && i + 2 < size) {
      const KeyPress k = KeyFor(data[i + 2]);
      keys.insert(keys.end(), data[i + 1], k);
      i += 2;
    } else {
      keys.push_back(KeyFor(data[i]));
    }
  }
  keys.push_back(Special(Key::kEnter));

  spiral::testing::Rig rig;
  spiral::Runtime& rt = rig.rt;
  rt.EnterGraphicsMode();
  std::string prompt;
  const std::string words = "Points to display(max 400)? ";
  for (size_t i = 0; i < prompt_length; ++i) prompt.push_back(words[i % words.size()]);
  rt.screen.LocateCursor(row, 1);
  rt.screen.PrintText(prompt);
  rig.Type(keys);

  std::string line;
  try {
    line = rt.input.ReadLine();
  } catch (const spiral::ProgramEnd& end) {
    FUZZ_CHECK(false, "the editor did not return on Enter: %s", end.message.c_str());
  }

  FUZZ_CHECK(line.size() <= spiral::LineInput::kMaxLine, "a line of %zu characters", line.size());
  for (char c : line) FUZZ_CHECK(c >= ' ' && c <= '~', "an unprintable character in the line");

  // The screen shows the prompt and the line after it, scrolled up by as
  // many rows as the line needed, and the text cursor stands in the cell
  // after the line (counted from the top left; column 81 of a row is the
  // first cell of the next). After a prompt that filled its row, with
  // nothing typed and the screen scrolled, column 80 of the prompt's row
  // stands for its end.
  const std::string text = prompt + line;
  const int cursor_cell = (rt.screen.CursorRow() - 1) * kColumns + rt.screen.CursorColumn() - 1;
  const int behind = (row - 1) * kColumns + static_cast<int>(text.size()) - cursor_cell;
  const bool full_prompt_only = line.empty() && prompt_length == kColumns;
  const bool whole_rows =
      behind % kColumns == 0 || (full_prompt_only && behind % kColumns == 1 && behind > kColumns);
  const int scrolled = whole_rows ? behind / kColumns : -1;
  const bool shown =
      scrolled >= 0 && scrolled <= 6 && ScreenShows(rt.screen, ExpectedRows(row, text, scrolled));
  FUZZ_CHECK(shown,
             "row %d, prompt of %zu: the screen or the cursor (row %d, column %d) does not "
             "show the line \"%s\"",
             row, prompt_length, rt.screen.CursorRow(), rt.screen.CursorColumn(), line.c_str());
  return 0;
}
