/*
 * Turns one virtual-key code into a KeyPress by trying, in order, the keypad digits, the function
 * keys, a table of named keys and finally the layout's character. Modifiers and the repeat flag
 * are filled in first, so they go with every result. A key that matches nothing still gives a
 * press, as Key::kOther.
 */
#include "platform/win32/win32_keys.h"

namespace spiral {

KeyPress TranslateWin32Key(int code, char layout_char, const Win32KeyState& state) {
  KeyPress k;
  k.repeat = state.repeat;
  if (state.shift) k.mods |= kModShift;
  if (state.ctrl) k.mods |= kModCtrl;
  if (state.alt) k.mods |= kModAlt;
  // With Ctrl or Alt held, a character key keeps its ch but has no text: Ctrl+C gives ch 'c' and
  // text 0.
  const bool types = !state.ctrl && !state.alt;

  auto character = [&](char ch, char text) {
    k.key = Key::kChar;
    k.ch = ch;
    k.text = types ? text : 0;
    return k;
  };
  auto special = [&](Key key) {
    k.key = key;
    return k;
  };

  // With Num Lock on the keypad's digit keys come as their own codes;
  // without, as the movement keys they also are.
  if (code >= vk::kNumpad0 && code <= vk::kNumpad0 + 9) {
    const char digit = static_cast<char>('0' + (code - vk::kNumpad0));
    return character(digit, digit);
  }
  // Relies on Key listing kF1 to kF12 in a row: code kF1 + 4 becomes Key::kF5.
  if (code >= vk::kF1 && code <= vk::kF1 + 11)
    return special(static_cast<Key>(static_cast<int>(Key::kF1) + (code - vk::kF1)));
  switch (code) {
    case vk::kReturn:
      return special(Key::kEnter);
    case vk::kEscape:
      return special(Key::kEsc);
    case vk::kTab:
      return special(Key::kTab);
    case vk::kBack:
      return special(Key::kBackspace);
    case vk::kDelete:
      return special(Key::kDel);
    case vk::kInsert:
      return special(Key::kIns);
    case vk::kHome:
      return special(Key::kHome);
    case vk::kEnd:
      return special(Key::kEnd);
    case vk::kLeft:
      return special(Key::kLeft);
    case vk::kRight:
      return special(Key::kRight);
    case vk::kUp:
      return special(Key::kUp);
    case vk::kDown:
      return special(Key::kDown);
    case vk::kPrior:
      return special(Key::kPgUp);
    case vk::kNext:
      return special(Key::kPgDn);
    case vk::kPause:
      // Windows gives Ctrl+Pause as kCancel itself; kPause with Ctrl held is
      // Ctrl+Num Lock, which pauses too.
      return special(Key::kPause);
    case vk::kCancel:
      return special(Key::kBreak);
    case vk::kNumLock:
      return special(Key::kNumLock);
    case vk::kCapital:
      return special(Key::kCapsLock);
    case vk::kScroll:
      return special(Key::kScrollLock);
    // Left, right and side-neutral codes give the same key, here and for Ctrl and Alt below.
    case vk::kShift:
    case vk::kLShift:
    case vk::kRShift:
      return special(Key::kShift);
    case vk::kControl:
    case vk::kLControl:
    case vk::kRControl:
      return special(Key::kCtrl);
    case vk::kMenu:
    case vk::kLMenu:
    case vk::kRMenu:
      return special(Key::kAlt);
    // The keypad's signs and the space bar are settled here, so neither the layout nor Shift
    // changes what they type.
    case vk::kDecimal:
      return character('.', '.');
    case vk::kDivide:
      return character('/', '/');
    case vk::kMultiply:
      return character('*', '*');
    case vk::kSubtract:
      return character('-', '-');
    case vk::kAdd:
      return character('+', '+');
    case vk::kSpace:
      return character(' ', ' ');
    case vk::kClear:
    case vk::kSnapshot:
      return special(Key::kOther);
    default:
      break;
  }
  // Printable ASCII only; 0 and accented letters fall through to kOther.
  if (layout_char >= 32 && layout_char <= 126) {
    // ch is kept in lower case whatever Shift or Caps Lock say; only text carries the case.
    const char ch = layout_char >= 'A' && layout_char <= 'Z'
                        ? static_cast<char>(layout_char - 'A' + 'a')
                        : layout_char;
    char text = ch;
    if (ch >= 'a' && ch <= 'z') {
      // Shift and Caps Lock cancel out: either one alone types 'A', both together 'a'.
      if (state.shift != state.caps_lock) text = static_cast<char>(ch - 'a' + 'A');
    } else if (state.shift) {
      // Caps Lock has no effect on digits and punctuation, only Shift does.
      text = UsShifted(ch);
    }
    return character(ch, text);
  }
  return special(Key::kOther);
}

}  // namespace spiral
