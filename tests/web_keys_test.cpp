/*
 * Checks how TranslateDomKey turns a browser's key events into key presses. Each table row gives
 * an event's code, key value and modifiers, then the press expected from them. One loop runs the
 * table with the repeat flag off, and a last check covers the flag set.
 */
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

namespace spiral {
namespace {

TEST(WebKeys, PageKeysBecomeThePressesOfTheKeyboard) {
  struct Case {
    // The code names the place on the keyboard and does not settle the result alone: Numpad4 is
    // '4' or kLeft depending on the key value, and Pause becomes kBreak when that value is
    // "Cancel".
    const char* code;
    const char* key;
    // Serves as input and as expected result, since the modifiers must come through unchanged,
    // also where Shift has already shaped the text.
    uint8_t mods;
    Key want;
    // ch is the unshifted US key of the character: "A" gives 'a' and "!" gives '1'. For a
    // character outside ASCII the code supplies it, so Semicolon gives ';'. text is what gets
    // typed, 0 under Ctrl or Alt. Keys other than kChar have 0 in both.
    char ch, text;
  } cases[] = {
      {"KeyA", "a", kModNone, Key::kChar, 'a', 'a'},
      {"KeyA", "A", kModShift, Key::kChar, 'a', 'A'},
      {"Digit1", "!", kModShift, Key::kChar, '1', '!'},
      {"Digit4", "4", kModNone, Key::kChar, '4', '4'},
      {"Space", " ", kModNone, Key::kChar, ' ', ' '},
      {"Period", ".", kModNone, Key::kChar, '.', '.'},
      // Another layout: the character it gives, named by its US key.
      {"KeyQ", "a", kModNone, Key::kChar, 'a', 'a'},
      {"Digit7", "/", kModShift, Key::kChar, '/', '/'},
      // Ctrl and Alt type nothing; the editor reads the key.
      {"KeyC", "c", kModCtrl, Key::kChar, 'c', 0},
      {"KeyR", "r", kModCtrl, Key::kChar, 'r', 0},
      {"KeyA", "a", kModAlt, Key::kChar, 'a', 0},
      // A character outside ASCII types nothing.
      {"Semicolon", "\xc3\xa9", kModNone, Key::kChar, ';', 0},
      {"Enter", "Enter", kModNone, Key::kEnter, 0, 0},
      {"NumpadEnter", "Enter", kModNone, Key::kEnter, 0, 0},
      {"Enter", "Enter", kModCtrl, Key::kEnter, 0, 0},
      {"Escape", "Escape", kModNone, Key::kEsc, 0, 0},
      {"Tab", "Tab", kModShift, Key::kTab, 0, 0},
      {"Backspace", "Backspace", kModNone, Key::kBackspace, 0, 0},
      {"Delete", "Delete", kModNone, Key::kDel, 0, 0},
      {"Insert", "Insert", kModNone, Key::kIns, 0, 0},
      {"Home", "Home", kModNone, Key::kHome, 0, 0},
      {"End", "End", kModCtrl, Key::kEnd, 0, 0},
      {"ArrowLeft", "ArrowLeft", kModCtrl, Key::kLeft, 0, 0},
      {"ArrowUp", "ArrowUp", kModNone, Key::kUp, 0, 0},
      {"PageDown", "PageDown", kModNone, Key::kPgDn, 0, 0},
      {"F10", "F10", kModNone, Key::kF10, 0, 0},
      {"F10", "F10", kModShift | kModCtrl | kModAlt, Key::kF10, 0, 0},
      {"F1", "F1", kModNone, Key::kF1, 0, 0},
      {"F12", "F12", kModNone, Key::kF12, 0, 0},
      {"Pause", "Pause", kModNone, Key::kPause, 0, 0},
      {"Pause", "Cancel", kModCtrl, Key::kBreak, 0, 0},
      {"NumLock", "NumLock", kModNone, Key::kNumLock, 0, 0},
      {"ShiftLeft", "Shift", kModShift, Key::kShift, 0, 0},
      {"ControlRight", "Control", kModCtrl, Key::kCtrl, 0, 0},
      {"AltLeft", "Alt", kModAlt, Key::kAlt, 0, 0},
      // The keypad: digits with Num Lock on, movement without.
      {"Numpad4", "4", kModNone, Key::kChar, '4', '4'},
      {"Numpad4", "ArrowLeft", kModNone, Key::kLeft, 0, 0},
      {"Numpad0", "Insert", kModNone, Key::kIns, 0, 0},
      {"NumpadDecimal", ".", kModNone, Key::kChar, '.', '.'},
      {"NumpadDecimal", "Delete", kModNone, Key::kDel, 0, 0},
      {"NumpadAdd", "+", kModNone, Key::kChar, '+', '+'},
      {"NumpadMultiply", "*", kModNone, Key::kChar, '*', '*'},
      {"ContextMenu", "ContextMenu", kModNone, Key::kOther, 0, 0},
      {"", "Unidentified", kModNone, Key::kOther, 0, 0},
  };
  for (const Case& c : cases) {
    // Both strings are shown on a failure because codes such as KeyA and NumpadDecimal occur in
    // several rows.
    SCOPED_TRACE(std::string(c.code) + " / " + c.key);
    const KeyPress k = TranslateDomKey(c.code, c.key, c.mods, false);
    EXPECT_EQ(k.key, c.want);
    EXPECT_EQ(k.mods, c.mods);
    EXPECT_EQ(k.ch, c.ch);
    EXPECT_EQ(k.text, c.text);
    EXPECT_FALSE(k.repeat);
  }
  // The loop passes false throughout, so the flag being carried over is checked here, on a key
  // that types nothing.
  EXPECT_TRUE(TranslateDomKey("F10", "F10", kModNone, true).repeat);
}

}  // namespace
}  // namespace spiral
