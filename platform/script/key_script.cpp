/*
 * Turns key script text into a list of key presses and waits, and such a list back into text.
 * ParseKeyScript reads left to right, one step per plain character or brace group, and gives up at
 * the first malformed part. FormatKeyScript works backwards from each step and refuses those it
 * cannot spell. Both use CharPress and the same name table, so a change to the syntax or to how a
 * press is built has to be made with both directions in mind.
 */
#include "platform/script/key_script.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace spiral {
namespace {

// ParseKeyScript searches these rows by name and FormatKeyScript by key, so a special key without
// a row can be neither read nor written.
struct NamedKey {
  const char* name;
  Key key;
};

// As a script writes them; matched without regard to case.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", Key::kEnter}, {"Esc", Key::kEsc},
    {"Tab", Key::kTab},     {"Backspace", Key::kBackspace},
    {"Del", Key::kDel},     {"Ins", Key::kIns},
    {"Home", Key::kHome},   {"End", Key::kEnd},
    {"Left", Key::kLeft},   {"Right", Key::kRight},
    {"Up", Key::kUp},       {"Down", Key::kDown},
    {"PgUp", Key::kPgUp},   {"PgDn", Key::kPgDn},
    {"F1", Key::kF1},       {"F2", Key::kF2},
    {"F3", Key::kF3},       {"F4", Key::kF4},
    {"F5", Key::kF5},       {"F6", Key::kF6},
    {"F7", Key::kF7},       {"F8", Key::kF8},
    {"F9", Key::kF9},       {"F10", Key::kF10},
    {"F11", Key::kF11},     {"F12", Key::kF12},
    {"Pause", Key::kPause}, {"Break", Key::kBreak},
    {"Space", Key::kChar},  {"NumLock", Key::kNumLock},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char above 127 may have, hence the
  // cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A part of the script for a message on one line: characters that are not
// printable are written as \xNN.
std::string Shown(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 126) {
      out.push_back(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      // Byte 0x1B, for example, comes out as \x1B: the high four bits pick '1', the low four 'B'.
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    }
  }
  return out;
}

}  // namespace

KeyPress CharPress(char c) {
  KeyPress k;
  k.key = Key::kChar;
  k.ch = UsUnshifted(c);
  k.text = c;
  // A character that differs from its unshifted one needs Shift: if UsUnshifted gives 'a' for 'A',
  // the press is 'a' with Shift and the text 'A'.
  if (k.ch != c) k.mods = kModShift;
  return k;
}

KeyPress ModifiedCharPress(char c, uint8_t mods) {
  KeyPress k = CharPress(c);
  k.mods |= mods;
  // Ctrl and Alt are tested first, so Ctrl+Shift+a has no text either. With Shift alone 'a'
  // becomes 'A', but {Shift+1} keeps the text '1', since only letters are changed here.
  if (k.mods & (kModCtrl | kModAlt)) {
    k.text = 0;
  } else if ((k.mods & kModShift) && k.ch >= 'a' && k.ch <= 'z') {
    k.text = static_cast<char>(k.ch - 'a' + 'A');
  }
  return k;
}

KeyPress SpecialPress(Key key, uint8_t mods) {
  KeyPress k;
  k.key = key;
  k.mods = mods;
  return k;
}

std::optional<std::vector<ScriptStep>> ParseKeyScript(std::string_view script, std::string* error) {
  std::vector<ScriptStep> steps;
  for (size_t i = 0; i < script.size();) {
    const char c = script[i];
    if (c != '{') {
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
        *error = "key script: character " + std::to_string(static_cast<unsigned char>(c)) +
                 " at position " + std::to_string(i + 1) + " is not printable";
        return std::nullopt;
      }
      steps.push_back({CharPress(c), 0});
      ++i;
      continue;
    }
    // This must come before the search for '}', or the doubled brace would be taken for the start
    // of a key name.
    if (i + 1 < script.size() && script[i + 1] == '{') {
      steps.push_back({CharPress('{'), 0});
      i += 2;
      continue;
    }
    const size_t close = script.find('}', i + 1);
    if (close == std::string_view::npos) {
      *error = "key script: '{' at position " + std::to_string(i + 1) + " is never closed";
      return std::nullopt;
    }
    const std::string_view body = script.substr(i + 1, close - i - 1);
    const std::string where = "} at position " + std::to_string(i + 1);
    const std::string bad = "key script: unknown key {" + Shown(body) + where;
    // Moved past the group already, so each continue below resumes after the '}'.
    i = close + 1;

    const std::string lower = Lower(body);
    if (lower.rfind("wait ", 0) == 0) {
      const std::string ms = lower.substr(5);
      // Seven digits at most keep the value within 9999999, so stoi cannot overflow; signs and
      // further spaces are refused too.
      if (ms.empty() || ms.size() > 7 || ms.find_first_not_of("0123456789") != std::string::npos) {
        *error = "key script: bad wait {" + Shown(body) + where;
        return std::nullopt;
      }
      steps.push_back({KeyPress{}, std::stoi(ms)});
      continue;
    }

    // Modifiers, then the key name.
    KeyPress press;
    std::string_view rest = body;
    // Takes one prefix per turn and stops at a '+' that ends the text, which is how {Ctrl++} means
    // the plus key: "Ctrl" is cut off and "+" remains. {Shift+} stops at once with "Shift+" whole,
    // and then fails as an unknown name.
    for (;;) {
      const size_t plus = rest.find('+');
      if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
      const std::string mod = Lower(rest.substr(0, plus));
      if (mod == "shift") {
        press.mods |= kModShift;
      } else if (mod == "ctrl") {
        press.mods |= kModCtrl;
      } else if (mod == "alt") {
        press.mods |= kModAlt;
      } else {
        *error = bad;
        return std::nullopt;
      }
      rest = rest.substr(plus + 1);
    }
    if (rest.empty()) {
      *error = bad;
      return std::nullopt;
    }
    const std::string name = Lower(rest);
    // Needs a modifier, so {a} falls through to the name table and is refused. The character is
    // taken from rest, not from the lowercased name, because its case matters to
    // ModifiedCharPress.
    if (rest.size() == 1 && press.mods != kModNone) {
      // A modified character key: {Ctrl+C}, {Alt+A}, {Shift+a}.
      const char ch = rest[0];
      if (static_cast<unsigned char>(ch) < 33 || static_cast<unsigned char>(ch) > 126) {
        *error = bad;
        return std::nullopt;
      }
      steps.push_back({ModifiedCharPress(ch, press.mods), 0});
      continue;
    }
    bool found = false;
    for (const NamedKey& named : kNamedKeys) {
      if (name == Lower(named.name)) {
        press.key = named.key;
        found = true;
        break;
      }
    }
    if (!found) {
      *error = bad;
      return std::nullopt;
    }
    // Space is the only row with Key::kChar, so that value is enough to tell it from the special
    // keys.
    steps.push_back({press.key == Key::kChar ? ModifiedCharPress(' ', press.mods)  // {Space}
                                             : SpecialPress(press.key, press.mods),
                     0});
  }
  return steps;
}

std::optional<std::string> FormatKeyScript(const std::vector<ScriptStep>& steps) {
  constexpr int kMaxWait = 9999999;  // the seven digits a {wait MS} may have
  std::string out;
  for (const ScriptStep& step : steps) {
    const KeyPress& k = step.press;
    if (k.repeat || step.wait_ms < 0 || step.wait_ms > kMaxWait) return std::nullopt;
    if (step.wait_ms > 0 || k.key == Key::kNone) {
      // {wait 0} is the one step that waits for nothing and types nothing.
      const bool nothing = k.key == Key::kNone && k.mods == kModNone && k.ch == 0 && k.text == 0;
      if (step.wait_ms == 0 && !nothing) return std::nullopt;
      out += "{wait " + std::to_string(step.wait_ms) + "}";
      continue;
    }
    std::string mods;
    if (k.mods & kModShift) mods += "Shift+";
    if (k.mods & kModCtrl) mods += "Ctrl+";
    if (k.mods & kModAlt) mods += "Alt+";
    if (k.key == Key::kChar) {
      if (k.text != 0) {
        // If typing the text alone would make this very press, the bare character is written: 'A'
        // rather than {Shift+a}. The text '1' with Shift held does not match, and goes into braces
        // below.
        const KeyPress plain = CharPress(k.text);
        if (plain.key == k.key && plain.mods == k.mods && plain.ch == k.ch) {
          out += k.text == '{' ? std::string("{{") : std::string(1, k.text);
          continue;
        }
      }
      // The key with modifiers: {Ctrl+c}, {Shift+1}, {Alt+Space}.
      if (k.mods == kModNone || k.ch < ' ' || k.ch > '~' || k.ch == '}') return std::nullopt;
      // A '}' was refused above because the parser would end the group at it. Space goes by name
      // since the parser accepts no literal space after a modifier.
      out += "{" + mods + (k.ch == ' ' ? std::string("Space") : std::string(1, k.ch)) + "}";
      continue;
    }
    // SpecialPress sets neither field, so a named key that carries a character could not be parsed
    // back the same.
    if (k.ch != 0 || k.text != 0) return std::nullopt;
    const NamedKey* named = nullptr;
    for (const NamedKey& n : kNamedKeys)
      if (n.key == k.key) named = &n;
    if (named == nullptr) return std::nullopt;
    out += "{" + mods + named->name + "}";
  }
  return out;
}

}  // namespace spiral
