#include "services/line_input.h"

#include <algorithm>
#include <string>

#include "platform/backend.h"
#include "platform/keys.h"
#include "services/keyboard.h"
#include "services/number_reader.h"
#include "services/program.h"
#include "services/screen.h"

namespace spiral {
namespace {

constexpr size_t kTabWidth = 8;

bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One line being edited. The line is echoed from the cell where the text
// cursor stood when the input began and runs on over as many rows as it
// needs; character i of the line sits in the i-th cell from there.
class LineEditor {
 public:
  LineEditor(Screen& screen, Keyboard& keyboard, Backend& host, Program& program)
      : screen_(screen),
        keyboard_(keyboard),
        host_(host),
        program_(program),
        start_row_(screen.CursorRow()),
        start_column_(screen.CursorColumn()) {}

  std::string Run() {
    for (;;) {
      Redraw();
      const KeyPress key = NextKey();
      if (Handle(key)) break;
    }
    Redraw();
    PlaceTextCursor();
    return line_;
  }

 private:
  enum class Action {
    kNone,
    kBeep,
    kChar,
    kAccept,
    kIgnoreEnter,
    kBackspace,
    kDelete,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kWordLeft,
    kWordRight,
    kEraseToEnd,
    kEraseLine,
    kToggleInsert,
    kTab,
    kBreak,
  };

  static Action Classify(const KeyPress& k) {
    const bool ctrl = k.mods & kModCtrl;
    const bool alt = k.mods & kModAlt;
    if (k.key == Key::kBreak) return Action::kBreak;
    if (FunctionKeyNumber(k.key) != 0) return Action::kNone;
    if (alt) return Action::kBeep;
    switch (k.key) {
      case Key::kChar:
        if (ctrl) {
          switch (k.ch) {
            case 'c':
              return Action::kBreak;
            case 'r':
              return Action::kToggleInsert;
            case 'k':
              return Action::kHome;
            case 'n':
              return Action::kEnd;
            case 'b':
              return Action::kWordLeft;
            case 'f':
              return Action::kWordRight;
            case 'e':
              return Action::kEraseToEnd;
            case 'u':
              return Action::kEraseLine;
            default:
              return Action::kBeep;
          }
        }
        return k.text >= ' ' && k.text <= '~' ? Action::kChar : Action::kBeep;
      case Key::kEnter:
        return ctrl ? Action::kIgnoreEnter : Action::kAccept;
      case Key::kBackspace:
        return Action::kBackspace;
      case Key::kDel:
        return Action::kDelete;
      case Key::kLeft:
        return ctrl ? Action::kWordLeft : Action::kLeft;
      case Key::kRight:
        return ctrl ? Action::kWordRight : Action::kRight;
      case Key::kHome:
        return ctrl ? Action::kBeep : Action::kHome;
      case Key::kEnd:
        return ctrl ? Action::kEraseToEnd : Action::kEnd;
      case Key::kEsc:
        return Action::kEraseLine;
      case Key::kIns:
        return Action::kToggleInsert;
      case Key::kTab:
        return (k.mods & (kModShift | kModCtrl)) ? Action::kBeep : Action::kTab;
      case Key::kNone:
        return Action::kNone;
      default:
        return Action::kBeep;  // Up, Down, PgUp, PgDn and every other special key
    }
  }

  // Returns true when the line is accepted.
  bool Handle(const KeyPress& k) {
    const Action action = Classify(k);
    switch (action) {
      case Action::kLeft:
      case Action::kRight:
      case Action::kHome:
      case Action::kEnd:
      case Action::kWordLeft:
      case Action::kWordRight:
      case Action::kEraseToEnd:
      case Action::kEraseLine:
      case Action::kAccept:
      case Action::kIgnoreEnter:
        insert_ = false;
        break;
      default:
        break;
    }
    switch (action) {
      case Action::kNone:
      case Action::kIgnoreEnter:
        break;
      case Action::kBeep:
        host_.Beep();
        break;
      case Action::kChar:
        Put(k.text);
        break;
      case Action::kAccept:
        return true;
      case Action::kBackspace:
        if (pos_ > 0) {
          line_.erase(--pos_, 1);
        } else if (!line_.empty()) {
          line_.erase(0, 1);
        }
        break;
      case Action::kDelete:
        if (pos_ < line_.size()) line_.erase(pos_, 1);
        break;
      case Action::kLeft:
        if (pos_ > 0) --pos_;
        break;
      case Action::kRight:
        if (pos_ < line_.size()) {
          ++pos_;
        } else {
          Put(' ');
        }
        break;
      case Action::kHome:
        pos_ = 0;
        break;
      case Action::kEnd:
        pos_ = line_.size();
        break;
      case Action::kWordLeft:
        while (pos_ > 0 && !IsWordChar(line_[pos_ - 1])) --pos_;
        while (pos_ > 0 && IsWordChar(line_[pos_ - 1])) --pos_;
        break;
      case Action::kWordRight:
        while (pos_ < line_.size() && IsWordChar(line_[pos_])) ++pos_;
        while (pos_ < line_.size() && !IsWordChar(line_[pos_])) ++pos_;
        break;
      case Action::kEraseToEnd:
        line_.erase(pos_);
        break;
      case Action::kEraseLine:
        line_.clear();
        pos_ = 0;
        break;
      case Action::kToggleInsert:
        insert_ = !insert_;
        break;
      case Action::kTab: {
        // Tab stops every 8 positions of the line itself, counted from its
        // first character, whatever column the prompt left it in.
        const size_t stop = (pos_ / kTabWidth + 1) * kTabWidth;
        while (pos_ < stop && Put(' ')) {
        }
        break;
      }
      case Action::kBreak:
        // "*Break*" goes right after the typed text, wherever the cursor was.
        PlaceTextCursor();
        keyboard_.Flush();
        program_.Break();
    }
    return false;
  }

  // Writes c at the cursor, over the character there or, in insert mode or
  // at the end, as a new one; refused with a beep if the line is full.
  bool Put(char c) {
    if (insert_ || pos_ == line_.size()) {
      if (line_.size() >= static_cast<size_t>(LineInput::kMaxLine)) {
        host_.Beep();
        return false;
      }
      line_.insert(pos_, 1, c);
    } else {
      line_[pos_] = c;
    }
    ++pos_;
    return true;
  }

  int RowOf(size_t i) const {
    return start_row_ + (start_column_ - 1 + static_cast<int>(i)) / kTextColumns;
  }
  int ColumnOf(size_t i) const {
    return (start_column_ - 1 + static_cast<int>(i)) % kTextColumns + 1;
  }
  static bool OnScreen(int row) { return row >= 1 && row <= kTextRows; }

  // Scrolls the screen until cell i lies in the scrolling region; the line
  // (and the prompt before it) move up with it.
  void Reveal(size_t i) {
    while (RowOf(i) > kScrollRows && start_row_ <= kScrollRows) {
      screen_.ScrollUp();
      --start_row_;
      scrolled_ = true;
    }
  }

  // Draws the cells whose character changed since the last redraw and
  // blanks those freed at the end.
  void Redraw() {
    Reveal(std::max(line_.size(), pos_));
    const size_t cells = std::max(line_.size(), shown_.size());
    for (size_t i = 0; i < cells; ++i) {
      const char now = i < line_.size() ? line_[i] : ' ';
      if (i < shown_.size() && shown_[i] == now) continue;
      if (OnScreen(RowOf(i))) screen_.DrawCharAt(RowOf(i), ColumnOf(i), now);
    }
    shown_ = line_;
  }

  // The text cursor goes where writing the line as text would leave it:
  // after the last character. A line that ends in column 80 leaves it
  // waiting past the end of that row, as the text output does, so that
  // ending the line goes to the next row and leaves no blank row.
  void PlaceTextCursor() {
    const size_t end = line_.size();
    if (ColumnOf(end) != 1 || (end == 0 && start_column_ <= kTextColumns)) {
      Reveal(end);
      screen_.LocateCursor(RowOf(end), ColumnOf(end));
    } else if (end > 0) {
      // Drawing the last character again through the text output puts the
      // cursor past the end of its row.
      screen_.LocateCursor(RowOf(end - 1), kTextColumns);
      screen_.PrintText(std::string_view(&line_[end - 1], 1));
    } else if (scrolled_) {
      // Nothing typed after a prompt that filled its row, and the screen
      // scrolled meanwhile: the prompt's row moved up. Column 80 of it
      // behaves as past its end for ending the line.
      screen_.LocateCursor(start_row_, kTextColumns);
    }
  }

  // Waits for a key with the cursor shown: the cell inverted in full in
  // overwrite mode, its lower half in insert mode. The inversion is undone
  // before anything else is drawn, also when the wait ends the program.
  KeyPress NextKey() {
    struct CursorMark {
      Screen& screen;
      int row, column;
      bool lower_half;
      bool shown;
      CursorMark(Screen& s, int r, int c, bool lower)
          : screen(s), row(r), column(c), lower_half(lower), shown(OnScreen(r)) {
        if (shown) screen.XorCell(row, column, lower_half);
      }
      ~CursorMark() {
        if (shown) screen.XorCell(row, column, lower_half);
      }
    };
    const CursorMark mark(screen_, RowOf(pos_), ColumnOf(pos_), insert_);
    return keyboard_.WaitKey();
  }

  Screen& screen_;
  Keyboard& keyboard_;
  Backend& host_;
  Program& program_;
  int start_row_;
  int start_column_;
  std::string line_;
  std::string shown_;  // what the line's cells show now
  size_t pos_ = 0;     // the cursor, 0..line_.size()
  bool insert_ = false;
  bool scrolled_ = false;  // the screen scrolled while the line was edited
};

}  // namespace

std::string LineInput::ReadLine() {
  return LineEditor(screen_, keyboard_, host_, program_).Run();
}

float LineInput::InputNumber(std::string_view prompt) {
  std::string question(prompt);
  question += "? ";
  for (;;) {
    screen_.PrintText(question);
    const std::string line = ReadLine();
    screen_.EndLine();
    const NumberReading reading = ReadNumber(line);
    switch (reading.status) {
      case NumberReading::Status::kOk:
        return reading.value;
      case NumberReading::Status::kRedo:
        break;
      case NumberReading::Status::kOverflow:
        screen_.EndLine();
        screen_.PrintText("Overflow");
        break;
      case NumberReading::Status::kTypeMismatch:
        screen_.EndLine();
        screen_.PrintText("Type mismatch");
        break;
    }
    // Nothing is stored; the rejected line stays on the screen.
    screen_.EndLine();
    screen_.PrintText("Redo from start");
    screen_.EndLine();
  }
}

}  // namespace spiral
