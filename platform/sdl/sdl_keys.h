// How an SDL key press becomes a KeyPress.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace spiral {

// The press for an SDL key-down event: sym is the SDL keycode, mod the SDL
// modifier state (Shift, Ctrl, Alt, Caps Lock, Num Lock) at the press.
// Printable characters follow a US layout.
KeyPress TranslateSdlKey(int32_t sym, uint16_t mod, bool repeat);

}  // namespace spiral
