// Key presses as the program sees them, whichever backend produced them.
#pragma once

#include <cstdint>

namespace spiral {

enum class Key : uint8_t {
  kNone,
  kChar,  // a key that types a character; KeyPress::ch holds its unshifted form
  kEnter,
  kEsc,
  kTab,
  kBackspace,
  kDel,
  kIns,
  kHome,
  kEnd,
  kLeft,
  kRight,
  kUp,
  kDown,
  kPgUp,
  kPgDn,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kPause,
  kBreak,
  kNumLock,
  kCapsLock,
  kScrollLock,
  kShift,
  kCtrl,
  kAlt,
  kOther,  // any other special key
};

enum KeyMod : uint8_t {
  kModNone = 0,
  kModShift = 1,
  kModCtrl = 2,
  kModAlt = 4,
};

struct KeyPress {
  Key key = Key::kNone;
  uint8_t mods = kModNone;
  // For kChar: the key's character without Shift ('a', '1', ';').
  char ch = 0;
  // The printable ASCII character the press types, 0 if none (Ctrl or Alt
  // held, or a special key).
  char text = 0;
  bool repeat = false;  // an auto-repeat of a held key
};

// Where a backend delivers key presses. May be called from any thread.
class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void OnKeyPress(const KeyPress& press) = 0;
};

// The US layout: the character Shift gives on each key that is not a
// letter, and back.
inline constexpr char kUsPlain[] = "1234567890-=[]\\;',./`";
inline constexpr char kUsShifted[] = "!@#$%^&*()_+{}|:\"<>?~";

constexpr char UsShifted(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  for (int i = 0; kUsPlain[i] != '\0'; ++i)
    if (kUsPlain[i] == c) return kUsShifted[i];
  return c;
}

constexpr char UsUnshifted(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  for (int i = 0; kUsShifted[i] != '\0'; ++i)
    if (kUsShifted[i] == c) return kUsPlain[i];
  return c;
}

// The key function number of F1..F12 (1..12), 0 for other keys.
constexpr int FunctionKeyNumber(Key k) {
  return k >= Key::kF1 && k <= Key::kF12 ? static_cast<int>(k) - static_cast<int>(Key::kF1) + 1 : 0;
}

}  // namespace spiral
