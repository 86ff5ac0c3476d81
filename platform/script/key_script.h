// Key scripts for automation: "400{Enter}{wait 500}{Shift+F10}".
//
// Plain characters type themselves; named keys go in braces, with Shift+,
// Ctrl+ and Alt+ prefixes; {wait MS} pauses the typing; {{ types a brace.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace spiral {

struct ScriptStep {
  KeyPress press;   // typed when wait_ms is 0
  int wait_ms = 0;  // a {wait MS}
};

// Parses a script. On a malformed script returns nullopt and sets *error to
// a one-line description naming the bad part.
std::optional<std::vector<ScriptStep>> ParseKeyScript(std::string_view script, std::string* error);

// The script that types steps: parsing it gives the same steps again.
// Returns nullopt if a step is not one a script can make (an auto-repeat, a
// key with no name such as Caps Lock, a wait too long to write).
std::optional<std::string> FormatKeyScript(const std::vector<ScriptStep>& steps);

// The press that typing the character c makes (printable ASCII).
KeyPress CharPress(char c);
// The press of the key that types c with modifiers held, as {Ctrl+C} or
// {Shift+a} in a script: Ctrl or Alt type nothing, Shift types capitals.
KeyPress ModifiedCharPress(char c, uint8_t mods);
// The press of a key that types no character (Enter, F10, Pause, ...).
KeyPress SpecialPress(Key key, uint8_t mods = kModNone);

}  // namespace spiral
