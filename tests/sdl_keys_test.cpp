// The window backend's key translation.
#include "platform/sdl/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace spiral {
namespace {

// Checks TranslateSdlKey against a table: a row pairs an SDL key code and modifier state with the
// KeyPress it must give. One test walks the rows with the repeat argument false, and the other
// checks that a true one reaches the result. A new key or modifier rule is covered by adding a
// row, without touching the loop.
struct KeyCase {
  const char* what;
  // For a printable key this is its unshifted character, so Shift+1 arrives as '1' and not as '!'.
  int32_t sym;
  // SDL's KMOD_ bits, which tell left from right and include the lock states.
  uint16_t mod;
  // Can depend on the modifiers as well as on sym: Pause turns into kBreak with Ctrl, and keypad 7
  // is kChar with Num Lock but kHome without.
  Key key;
  // The key's own character whatever Shift or Caps Lock do, still set with Ctrl or Alt; 0 for keys
  // that are not kChar.
  char ch;
  // The character typed, after Shift and Caps Lock; 0 if Ctrl or Alt is held or the key is not
  // kChar, so Enter and Tab have none here either.
  char text;
  // The kMod bits expected, with left and right merged. Caps Lock and Num Lock never appear here,
  // though they may change key or text.
  uint8_t mods;
};

// Shift and Caps Lock cancel out on letters: 'q' with either types 'Q', with both 'q' again.
// Digits heed Shift alone, and the shifted signs are those of a US keyboard. Keypad minus types
// '-' even without Num Lock, unlike the keypad digits and point. A modifier key's own press
// carries its own bit.
const KeyCase kKeyCases[] = {
    {"letter", 'a', KMOD_NONE, Key::kChar, 'a', 'a', kModNone},
    {"Shift+letter", 'a', KMOD_LSHIFT, Key::kChar, 'a', 'A', kModShift},
    {"Caps Lock letter", 'q', KMOD_CAPS, Key::kChar, 'q', 'Q', kModNone},
    {"Caps Lock+Shift letter", 'q', KMOD_CAPS | KMOD_RSHIFT, Key::kChar, 'q', 'q', kModShift},
    {"digit", '4', KMOD_NONE, Key::kChar, '4', '4', kModNone},
    {"Shift+digit", '1', KMOD_LSHIFT, Key::kChar, '1', '!', kModShift},
    {"Shift+0", '0', KMOD_LSHIFT, Key::kChar, '0', ')', kModShift},
    {"Caps Lock does not shift digits", '1', KMOD_CAPS, Key::kChar, '1', '1', kModNone},
    {"Shift+semicolon", ';', KMOD_LSHIFT, Key::kChar, ';', ':', kModShift},
    {"Shift+quote", '\'', KMOD_LSHIFT, Key::kChar, '\'', '"', kModShift},
    {"Shift+backslash", '\\', KMOD_LSHIFT, Key::kChar, '\\', '|', kModShift},
    {"Shift+backquote", '`', KMOD_LSHIFT, Key::kChar, '`', '~', kModShift},
    {"Shift+slash", '/', KMOD_LSHIFT, Key::kChar, '/', '?', kModShift},
    {"space", ' ', KMOD_NONE, Key::kChar, ' ', ' ', kModNone},
    {"Ctrl+C types nothing", 'c', KMOD_LCTRL, Key::kChar, 'c', 0, kModCtrl},
    {"Alt+letter types nothing", 'x', KMOD_RALT, Key::kChar, 'x', 0, kModAlt},
    {"Ctrl+Shift", 'k', KMOD_LCTRL | KMOD_LSHIFT, Key::kChar, 'k', 0, kModCtrl | kModShift},
    {"Enter", SDLK_RETURN, KMOD_NONE, Key::kEnter, 0, 0, kModNone},
    {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, Key::kEnter, 0, 0, kModNone},
    {"Ctrl+Enter", SDLK_RETURN, KMOD_RCTRL, Key::kEnter, 0, 0, kModCtrl},
    {"Esc", SDLK_ESCAPE, KMOD_NONE, Key::kEsc, 0, 0, kModNone},
    {"Tab", SDLK_TAB, KMOD_NONE, Key::kTab, 0, 0, kModNone},
    {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, Key::kTab, 0, 0, kModShift},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, Key::kBackspace, 0, 0, kModNone},
    {"Delete", SDLK_DELETE, KMOD_NONE, Key::kDel, 0, 0, kModNone},
    {"Insert", SDLK_INSERT, KMOD_NONE, Key::kIns, 0, 0, kModNone},
    {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, Key::kLeft, 0, 0, kModCtrl},
    {"Ctrl+End", SDLK_END, KMOD_LCTRL, Key::kEnd, 0, 0, kModCtrl},
    {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, Key::kPgDn, 0, 0, kModNone},
    {"F1", SDLK_F1, KMOD_NONE, Key::kF1, 0, 0, kModNone},
    {"Shift+F10", SDLK_F10, KMOD_LSHIFT, Key::kF10, 0, 0, kModShift},
    {"Ctrl+F10", SDLK_F10, KMOD_RCTRL, Key::kF10, 0, 0, kModCtrl},
    {"Alt+F10", SDLK_F10, KMOD_LALT, Key::kF10, 0, 0, kModAlt},
    {"F12", SDLK_F12, KMOD_NONE, Key::kF12, 0, 0, kModNone},
    {"Pause", SDLK_PAUSE, KMOD_NONE, Key::kPause, 0, 0, kModNone},
    {"Ctrl+Pause is Break", SDLK_PAUSE, KMOD_LCTRL, Key::kBreak, 0, 0, kModCtrl},
    {"Cancel is Break", SDLK_CANCEL, KMOD_LCTRL, Key::kBreak, 0, 0, kModCtrl},
    {"Num Lock", SDLK_NUMLOCKCLEAR, KMOD_NONE, Key::kNumLock, 0, 0, kModNone},
    {"Ctrl+Num Lock", SDLK_NUMLOCKCLEAR, KMOD_LCTRL, Key::kNumLock, 0, 0, kModCtrl},
    {"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, Key::kCapsLock, 0, 0, kModNone},
    {"Scroll Lock", SDLK_SCROLLLOCK, KMOD_NONE, Key::kScrollLock, 0, 0, kModNone},
    {"left Shift", SDLK_LSHIFT, KMOD_LSHIFT, Key::kShift, 0, 0, kModShift},
    {"right Ctrl", SDLK_RCTRL, KMOD_RCTRL, Key::kCtrl, 0, 0, kModCtrl},
    {"right Alt", SDLK_RALT, KMOD_RALT, Key::kAlt, 0, 0, kModAlt},
    {"keypad 7 with Num Lock", SDLK_KP_7, KMOD_NUM, Key::kChar, '7', '7', kModNone},
    {"keypad 7 without Num Lock", SDLK_KP_7, KMOD_NONE, Key::kHome, 0, 0, kModNone},
    {"keypad 0 without Num Lock", SDLK_KP_0, KMOD_NONE, Key::kIns, 0, 0, kModNone},
    {"keypad 3 without Num Lock", SDLK_KP_3, KMOD_NONE, Key::kPgDn, 0, 0, kModNone},
    {"keypad 5 without Num Lock", SDLK_KP_5, KMOD_NONE, Key::kOther, 0, 0, kModNone},
    {"keypad point with Num Lock", SDLK_KP_PERIOD, KMOD_NUM, Key::kChar, '.', '.', kModNone},
    {"keypad point without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, Key::kDel, 0, 0, kModNone},
    {"keypad minus", SDLK_KP_MINUS, KMOD_NONE, Key::kChar, '-', '-', kModNone},
    {"Ctrl+keypad digit", SDLK_KP_2, KMOD_NUM | KMOD_LCTRL, Key::kChar, '2', 0, kModCtrl},
    {"Print Screen", SDLK_PRINTSCREEN, KMOD_NONE, Key::kOther, 0, 0, kModNone},
    {"a letter outside ASCII", 0xe9, KMOD_NONE, Key::kOther, 0, 0, kModNone},
};

TEST(SdlKeys, TranslatesPresses) {
  for (const KeyCase& c : kKeyCases) {
    // The expectations below are the same lines for every row and do not stop the loop, so the
    // trace is what names the failing case.
    SCOPED_TRACE(c.what);
    const KeyPress k = TranslateSdlKey(c.sym, c.mod, false);
    EXPECT_EQ(k.key, c.key);
    EXPECT_EQ(k.ch, c.ch);
    EXPECT_EQ(k.text, c.text);
    EXPECT_EQ(k.mods, c.mods);
    EXPECT_FALSE(k.repeat);
  }
}

TEST(SdlKeys, KeepsAutoRepeat) {
  // One key without a character and one with, so that the flag is seen to survive on both kinds.
  EXPECT_TRUE(TranslateSdlKey(SDLK_F10, KMOD_NONE, true).repeat);
  EXPECT_TRUE(TranslateSdlKey('7', KMOD_NONE, true).repeat);
}

}  // namespace
}  // namespace spiral
