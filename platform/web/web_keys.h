// How a key press in a web page becomes a KeyPress. Needs no page, so that
// it is tested with the rest of the platform.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/keys.h"

namespace spiral {

// The press for a keydown event: code is the event's physical key
// (KeyboardEvent.code: "KeyA", "Digit1", "F10", "Numpad4"), key the value
// it produces in the user's layout (KeyboardEvent.key: "a", "A", "!",
// "ArrowLeft"), mods the Shift, Ctrl and Alt held (KeyMod bits).
// The character typed is the one the layout gives; the key it comes from is
// named by its character on a US keyboard, as the key scripts do.
KeyPress TranslateDomKey(std::string_view code, std::string_view key, uint8_t mods, bool repeat);

}  // namespace spiral
