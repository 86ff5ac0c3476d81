/*
 * Turns one SDL key press into a KeyPress, keeping no state between calls. The modifier flags and
 * the repeat flag are filled in first; then a switch on the keycode picks out the special and
 * keypad keys, and what remains becomes a printable character or kOther. Each return goes through
 * the small lambdas, which finish the same local KeyPress.
 */
#include "platform/sdl/sdl_keys.h"

#include <SDL.h>

namespace spiral {

KeyPress TranslateSdlKey(int32_t sym, uint16_t mod, bool repeat) {
  KeyPress k;
  k.repeat = repeat;
  if (mod & KMOD_SHIFT) k.mods |= kModShift;
  if (mod & KMOD_CTRL) k.mods |= kModCtrl;
  if (mod & KMOD_ALT) k.mods |= kModAlt;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool caps = (mod & KMOD_CAPS) != 0;
  const bool num_lock = (mod & KMOD_NUM) != 0;
  // With Ctrl or Alt held a key types nothing: Ctrl+A gives ch 'a' with text 0.
  const bool types = (mod & (KMOD_CTRL | KMOD_ALT)) == 0;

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
  // Keypad keys that are digits with Num Lock on and movement keys without.
  auto keypad = [&](char digit, Key moving) {
    // Only Num Lock decides, Shift does not: keypad 7 is the character '7' with it on and kHome
    // with it off.
    return num_lock ? character(digit, digit) : special(moving);
  };

  switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return special(Key::kEnter);
    case SDLK_ESCAPE:
      return special(Key::kEsc);
    case SDLK_TAB:
      return special(Key::kTab);
    case SDLK_BACKSPACE:
      return special(Key::kBackspace);
    case SDLK_DELETE:
      return special(Key::kDel);
    case SDLK_INSERT:
      return special(Key::kIns);
    case SDLK_HOME:
      return special(Key::kHome);
    case SDLK_END:
      return special(Key::kEnd);
    case SDLK_LEFT:
      return special(Key::kLeft);
    case SDLK_RIGHT:
      return special(Key::kRight);
    case SDLK_UP:
      return special(Key::kUp);
    case SDLK_DOWN:
      return special(Key::kDown);
    case SDLK_PAGEUP:
      return special(Key::kPgUp);
    case SDLK_PAGEDOWN:
      return special(Key::kPgDn);
    case SDLK_F1:
    case SDLK_F2:
    case SDLK_F3:
    case SDLK_F4:
    case SDLK_F5:
    case SDLK_F6:
    case SDLK_F7:
    case SDLK_F8:
    case SDLK_F9:
    case SDLK_F10:
    case SDLK_F11:
    case SDLK_F12:
      // Needs kF1 to kF12 to be consecutive in Key, as SDL's F1 to F12 keycodes are: F5 is 4 past
      // SDLK_F1, so it becomes kF1 + 4.
      return special(static_cast<Key>(static_cast<int>(Key::kF1) + (sym - SDLK_F1)));
    case SDLK_PAUSE:
      // Ctrl turns the Pause key into Break.
      return special((mod & KMOD_CTRL) ? Key::kBreak : Key::kPause);
    case SDLK_CANCEL:
      return special(Key::kBreak);
    case SDLK_NUMLOCKCLEAR:
      return special(Key::kNumLock);
    case SDLK_CAPSLOCK:
      return special(Key::kCapsLock);
    case SDLK_SCROLLLOCK:
      return special(Key::kScrollLock);
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return special(Key::kShift);
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return special(Key::kCtrl);
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_MODE:
      return special(Key::kAlt);
    case SDLK_KP_0:
      return keypad('0', Key::kIns);
    case SDLK_KP_1:
      return keypad('1', Key::kEnd);
    case SDLK_KP_2:
      return keypad('2', Key::kDown);
    case SDLK_KP_3:
      return keypad('3', Key::kPgDn);
    case SDLK_KP_4:
      return keypad('4', Key::kLeft);
    case SDLK_KP_5:
      return keypad('5', Key::kOther);
    case SDLK_KP_6:
      return keypad('6', Key::kRight);
    case SDLK_KP_7:
      return keypad('7', Key::kHome);
    case SDLK_KP_8:
      return keypad('8', Key::kUp);
    case SDLK_KP_9:
      return keypad('9', Key::kPgUp);
    case SDLK_KP_PERIOD:
      return keypad('.', Key::kDel);
    case SDLK_KP_DIVIDE:
      return character('/', '/');
    case SDLK_KP_MULTIPLY:
      return character('*', '*');
    case SDLK_KP_MINUS:
      return character('-', '-');
    case SDLK_KP_PLUS:
      return character('+', '+');
    default:
      break;
  }
  // SDL's keycodes in this range are the ASCII codes of the unshifted keys. A key outside it, such
  // as 233 for é, ends as kOther.
  if (sym >= 32 && sym <= 126) {
    const char ch = static_cast<char>(sym);
    char text = ch;
    if (ch >= 'a' && ch <= 'z') {
      // Shift and Caps Lock cancel out: either alone turns 'a' into 'A', both together leave 'a'.
      // Only text changes; ch stays lower case.
      if (shift != caps) text = static_cast<char>(ch - 'a' + 'A');
    } else if (shift) {
      // Caps Lock has no effect on digits and punctuation.
      text = UsShifted(ch);
    }
    return character(ch, text);
  }
  return special(Key::kOther);
}

}  // namespace spiral
