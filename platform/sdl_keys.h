// Pieces of the window backend that need no window: how an SDL key press
// becomes a KeyPress, and how F12 screenshots are named.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keys.h"

namespace spiral {

// The press for an SDL key-down event: sym is the SDL keycode, mod the SDL
// modifier state (Shift, Ctrl, Alt, Caps Lock, Num Lock) at the press.
// Printable characters follow a US layout.
KeyPress TranslateSdlKey(int32_t sym, uint16_t mod, bool repeat);

// The first of dir/spiral-0001.png, dir/spiral-0002.png, ... that does not
// exist yet; empty if all 9999 are taken.
std::string NextScreenshotName(const std::string& dir);

}  // namespace spiral
