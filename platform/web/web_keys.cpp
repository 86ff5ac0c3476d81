#include "platform/web/web_keys.h"

namespace spiral {
namespace {

struct CodeKey {
  std::string_view code;
  Key key;
};

// Keys named by their code whatever the layout.
constexpr CodeKey kSpecialKeys[] = {
    {"Enter", Key::kEnter},
    {"NumpadEnter", Key::kEnter},
    {"Escape", Key::kEsc},
    {"Tab", Key::kTab},
    {"Backspace", Key::kBackspace},
    {"Delete", Key::kDel},
    {"Insert", Key::kIns},
    {"Home", Key::kHome},
    {"End", Key::kEnd},
    {"ArrowLeft", Key::kLeft},
    {"ArrowRight", Key::kRight},
    {"ArrowUp", Key::kUp},
    {"ArrowDown", Key::kDown},
    {"PageUp", Key::kPgUp},
    {"PageDown", Key::kPgDn},
    {"F1", Key::kF1},
    {"F2", Key::kF2},
    {"F3", Key::kF3},
    {"F4", Key::kF4},
    {"F5", Key::kF5},
    {"F6", Key::kF6},
    {"F7", Key::kF7},
    {"F8", Key::kF8},
    {"F9", Key::kF9},
    {"F10", Key::kF10},
    {"F11", Key::kF11},
    {"F12", Key::kF12},
    {"NumLock", Key::kNumLock},
    {"CapsLock", Key::kCapsLock},
    {"ScrollLock", Key::kScrollLock},
    {"ShiftLeft", Key::kShift},
    {"ShiftRight", Key::kShift},
    {"ControlLeft", Key::kCtrl},
    {"ControlRight", Key::kCtrl},
    {"AltLeft", Key::kAlt},
    {"AltRight", Key::kAlt},
};

// The keypad keys that type a digit with Num Lock on and move without.
constexpr CodeKey kKeypadKeys[] = {
    {"Numpad0", Key::kIns},   {"Numpad1", Key::kEnd},       {"Numpad2", Key::kDown},
    {"Numpad3", Key::kPgDn},  {"Numpad4", Key::kLeft},      {"Numpad5", Key::kOther},
    {"Numpad6", Key::kRight}, {"Numpad7", Key::kHome},      {"Numpad8", Key::kUp},
    {"Numpad9", Key::kPgUp},  {"NumpadDecimal", Key::kDel},
};

struct CodeChar {
  std::string_view code;
  char ch;
};

// The character each key gives on a US keyboard without Shift.
constexpr CodeChar kUsKeys[] = {
    {"Minus", '-'},        {"Equal", '='},          {"BracketLeft", '['},    {"BracketRight", ']'},
    {"Backslash", '\\'},   {"Semicolon", ';'},      {"Quote", '\''},         {"Comma", ','},
    {"Period", '.'},       {"Slash", '/'},          {"Backquote", '`'},      {"Space", ' '},
    {"NumpadDivide", '/'}, {"NumpadMultiply", '*'}, {"NumpadSubtract", '-'}, {"NumpadAdd", '+'},
};

// The US character of a code, 0 if it has none.
char UsCharOfCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5];
  for (const CodeChar& k : kUsKeys)
    if (k.code == code) return k.ch;
  return 0;
}

bool Printable(std::string_view key) {
  return key.size() == 1 && key[0] >= ' ' && key[0] <= '~';
}

}  // namespace

KeyPress TranslateDomKey(std::string_view code, std::string_view key, uint8_t mods, bool repeat) {
  KeyPress k;
  k.repeat = repeat;
  k.mods = mods & (kModShift | kModCtrl | kModAlt);
  const bool types = (k.mods & (kModCtrl | kModAlt)) == 0;
  auto special = [&](Key which) {
    k.key = which;
    return k;
  };
  auto character = [&](char ch, char text) {
    k.key = Key::kChar;
    k.ch = ch;
    k.text = types ? text : 0;
    return k;
  };

  // Ctrl turns Pause into Break; some systems report that as its own key.
  if (code == "Pause") return special((mods & kModCtrl) ? Key::kBreak : Key::kPause);
  if (key == "Cancel") return special(Key::kBreak);
  for (const CodeKey& s : kSpecialKeys)
    if (s.code == code) return special(s.key);
  for (const CodeKey& s : kKeypadKeys) {
    if (s.code != code) continue;
    if (Printable(key)) return character(key[0], key[0]);
    return special(s.key);
  }
  // The keypad's other keys are named by what they type.
  if (code.substr(0, 6) == "Numpad" && Printable(key)) return character(key[0], key[0]);
  if (Printable(key)) {
    // The layout's character; the key is named by its unshifted form.
    char ch = UsUnshifted(key[0]);
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return character(ch, key[0]);
  }
  // A key whose character is not ASCII (or a dead key) types nothing.
  const char us = UsCharOfCode(code);
  if (us != 0) {
    k.key = Key::kChar;
    k.ch = us;
    k.text = 0;
    return k;
  }
  return special(Key::kOther);
}

}  // namespace spiral
