// The Windows window's key translation, over virtual-key codes; the same
// presses give the same KeyPress as in the Linux window (sdl_keys_test.cpp).
#include "platform/win32/win32_keys.h"

#include <gtest/gtest.h>

namespace spiral {
namespace {

// One press and its expected translation: vk, layout_char and state go in, and key, ch, text and
// mods must come out.
struct KeyCase {
  const char* what;
  // Letters and digits have their upper-case ASCII codes as virtual-key codes, hence 'A' and '4'
  // here. Function keys are consecutive, so F10 is vk::kF1 + 9.
  int vk;
  // Letters come in upper case even without Shift. Where it disagrees with vk, it decides the
  // character: vk 'Q' with 'A' gives 'a'. Control characters such as '\r' must not make a kChar
  // press; there vk decides. 0 means that the key gives no character.
  char layout_char;  // what the layout gives the key without Shift
  Win32KeyState state;
  Key key;
  // The key's own character, letters in lower case, whatever Shift or Caps Lock do: Shift+1 still
  // has '1' here. 0 for keys other than kChar.
  char ch;
  // The character typed, or 0 for none. Shift picks the US pair, so '0' gives ')'. Caps Lock
  // affects letters only and Shift reverses it: 'Q' gives 'Q' under Caps Lock and 'q' under both.
  // Ctrl or Alt leaves 0 while ch stays set.
  char text;
  // Holds Shift, Ctrl and Alt but not the locks: a press under kCaps or kNum expects kModNone, and
  // one under kNumCtrl just kModCtrl.
  uint8_t mods;
};

// Members left out of these initializers keep their defaults. Those named must stand in the order
// Win32KeyState declares them, shift before ctrl before alt, or the code does not compile.
constexpr Win32KeyState kPlain{};
constexpr Win32KeyState kShift{.shift = true};
constexpr Win32KeyState kCtrl{.ctrl = true};
constexpr Win32KeyState kAlt{.alt = true};
constexpr Win32KeyState kCaps{.caps_lock = true};
constexpr Win32KeyState kCapsShift{.shift = true, .caps_lock = true};
constexpr Win32KeyState kCtrlShift{.shift = true, .ctrl = true};
constexpr Win32KeyState kCtrlAltShift{.shift = true, .ctrl = true, .alt = true};
// For the keypad digits and point. The rows for keypad minus and slash use kPlain, as those keys
// give their character without Num Lock too.
constexpr Win32KeyState kNum{.num_lock = true};
constexpr Win32KeyState kNumCtrl{.ctrl = true, .num_lock = true};

// Break depends on the code, not on Ctrl: vk::kCancel gives kBreak, while vk::kPause stays kPause
// even with Ctrl held. A key with neither a character nor a Key of its own, such as Print Screen,
// gives kOther with ch and text 0.
const KeyCase kKeyCases[] = {
    {"letter", 'A', 'A', kPlain, Key::kChar, 'a', 'a', kModNone},
    {"Shift+letter", 'A', 'A', kShift, Key::kChar, 'a', 'A', kModShift},
    {"Caps Lock letter", 'Q', 'Q', kCaps, Key::kChar, 'q', 'Q', kModNone},
    {"Caps Lock+Shift letter", 'Q', 'Q', kCapsShift, Key::kChar, 'q', 'q', kModShift},
    {"a layout's letter on another key", 'Q', 'A', kPlain, Key::kChar, 'a', 'a', kModNone},
    {"digit", '4', '4', kPlain, Key::kChar, '4', '4', kModNone},
    {"Shift+digit", '1', '1', kShift, Key::kChar, '1', '!', kModShift},
    {"Shift+0", '0', '0', kShift, Key::kChar, '0', ')', kModShift},
    {"Caps Lock does not shift digits", '1', '1', kCaps, Key::kChar, '1', '1', kModNone},
    {"Shift+semicolon", 0xBA, ';', kShift, Key::kChar, ';', ':', kModShift},
    {"Shift+quote", 0xDE, '\'', kShift, Key::kChar, '\'', '"', kModShift},
    {"Shift+backslash", 0xDC, '\\', kShift, Key::kChar, '\\', '|', kModShift},
    {"Shift+backquote", 0xC0, '`', kShift, Key::kChar, '`', '~', kModShift},
    {"Shift+slash", 0xBF, '/', kShift, Key::kChar, '/', '?', kModShift},
    {"minus", 0xBD, '-', kPlain, Key::kChar, '-', '-', kModNone},
    {"space", vk::kSpace, ' ', kPlain, Key::kChar, ' ', ' ', kModNone},
    {"Ctrl+C types nothing", 'C', 'C', kCtrl, Key::kChar, 'c', 0, kModCtrl},
    {"Alt+letter types nothing", 'X', 'X', kAlt, Key::kChar, 'x', 0, kModAlt},
    {"Ctrl+Shift", 'K', 'K', kCtrlShift, Key::kChar, 'k', 0, kModCtrl | kModShift},
    {"Enter", vk::kReturn, '\r', kPlain, Key::kEnter, 0, 0, kModNone},
    {"Ctrl+Enter", vk::kReturn, '\r', kCtrl, Key::kEnter, 0, 0, kModCtrl},
    {"Esc", vk::kEscape, 0x1b, kPlain, Key::kEsc, 0, 0, kModNone},
    {"Tab", vk::kTab, '\t', kPlain, Key::kTab, 0, 0, kModNone},
    {"Shift+Tab", vk::kTab, '\t', kShift, Key::kTab, 0, 0, kModShift},
    {"Backspace", vk::kBack, '\b', kPlain, Key::kBackspace, 0, 0, kModNone},
    {"Delete", vk::kDelete, 0, kPlain, Key::kDel, 0, 0, kModNone},
    {"Insert", vk::kInsert, 0, kPlain, Key::kIns, 0, 0, kModNone},
    {"Ctrl+Left", vk::kLeft, 0, kCtrl, Key::kLeft, 0, 0, kModCtrl},
    {"Ctrl+End", vk::kEnd, 0, kCtrl, Key::kEnd, 0, 0, kModCtrl},
    {"Up", vk::kUp, 0, kPlain, Key::kUp, 0, 0, kModNone},
    {"Page Up", vk::kPrior, 0, kPlain, Key::kPgUp, 0, 0, kModNone},
    {"Page Down", vk::kNext, 0, kPlain, Key::kPgDn, 0, 0, kModNone},
    {"F1", vk::kF1, 0, kPlain, Key::kF1, 0, 0, kModNone},
    // F10 comes as a system key, with or without the modifiers.
    {"F10", vk::kF1 + 9, 0, kPlain, Key::kF10, 0, 0, kModNone},
    {"Shift+F10", vk::kF1 + 9, 0, kShift, Key::kF10, 0, 0, kModShift},
    {"Ctrl+F10", vk::kF1 + 9, 0, kCtrl, Key::kF10, 0, 0, kModCtrl},
    {"Alt+F10", vk::kF1 + 9, 0, kAlt, Key::kF10, 0, 0, kModAlt},
    {"Ctrl+Alt+Shift+F10", vk::kF1 + 9, 0, kCtrlAltShift, Key::kF10, 0, 0,
     kModCtrl | kModAlt | kModShift},
    {"F12", vk::kF1 + 11, 0, kPlain, Key::kF12, 0, 0, kModNone},
    {"Pause", vk::kPause, 0, kPlain, Key::kPause, 0, 0, kModNone},
    {"Ctrl+Pause comes as Cancel: Break", vk::kCancel, 0, kCtrl, Key::kBreak, 0, 0, kModCtrl},
    {"Ctrl+Num Lock comes as Pause", vk::kPause, 0, kCtrl, Key::kPause, 0, 0, kModCtrl},
    {"Num Lock", vk::kNumLock, 0, kPlain, Key::kNumLock, 0, 0, kModNone},
    {"Caps Lock", vk::kCapital, 0, kPlain, Key::kCapsLock, 0, 0, kModNone},
    {"Scroll Lock", vk::kScroll, 0, kPlain, Key::kScrollLock, 0, 0, kModNone},
    {"Shift", vk::kShift, 0, kShift, Key::kShift, 0, 0, kModShift},
    {"Ctrl", vk::kControl, 0, kCtrl, Key::kCtrl, 0, 0, kModCtrl},
    {"Alt", vk::kMenu, 0, kAlt, Key::kAlt, 0, 0, kModAlt},
    {"right Alt", vk::kRMenu, 0, kAlt, Key::kAlt, 0, 0, kModAlt},
    {"keypad 7 with Num Lock", vk::kNumpad0 + 7, '7', kNum, Key::kChar, '7', '7', kModNone},
    // Without Num Lock the keypad sends the movement keys' codes.
    {"keypad 7 without Num Lock", vk::kHome, 0, kPlain, Key::kHome, 0, 0, kModNone},
    {"keypad 5 without Num Lock", vk::kClear, 0, kPlain, Key::kOther, 0, 0, kModNone},
    {"keypad point with Num Lock", vk::kDecimal, '.', kNum, Key::kChar, '.', '.', kModNone},
    {"keypad minus", vk::kSubtract, '-', kPlain, Key::kChar, '-', '-', kModNone},
    {"keypad slash", vk::kDivide, '/', kPlain, Key::kChar, '/', '/', kModNone},
    {"Ctrl+keypad digit", vk::kNumpad0 + 2, '2', kNumCtrl, Key::kChar, '2', 0, kModCtrl},
    {"Print Screen", vk::kSnapshot, 0, kPlain, Key::kOther, 0, 0, kModNone},
    {"a dead or non-ASCII key", 0xDB, 0, kPlain, Key::kOther, 0, 0, kModNone},
};

TEST(Win32Keys, TranslatesPresses) {
  for (const KeyCase& c : kKeyCases) {
    // The EXPECT checks do not stop the loop, so one run can report several rows, and this label
    // tells which row each failure belongs to.
    SCOPED_TRACE(c.what);
    const KeyPress k = TranslateWin32Key(c.vk, c.layout_char, c.state);
    EXPECT_EQ(k.key, c.key);
    EXPECT_EQ(k.ch, c.ch);
    EXPECT_EQ(k.text, c.text);
    EXPECT_EQ(k.mods, c.mods);
    // None of the states in the table sets repeat, so a true here would have been made up by the
    // translation.
    EXPECT_FALSE(k.repeat);
  }
}

// Takes one key known by its code, F10, and one that gives a character, so that the flag has to
// survive for both kinds of press.
TEST(Win32Keys, KeepsAutoRepeat) {
  EXPECT_TRUE(TranslateWin32Key(vk::kF1 + 9, 0, {.repeat = true}).repeat);
  EXPECT_TRUE(TranslateWin32Key('7', '7', {.repeat = true}).repeat);
}

}  // namespace
}  // namespace spiral
