// How a Windows key press (WM_KEYDOWN or WM_SYSKEYDOWN) becomes a KeyPress.
// A pure function of the message's virtual-key code and the keyboard's
// state, so that it builds and is tested on any system.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace spiral {

// The virtual-key codes the translation knows, as Windows numbers them
// (winuser.h's VK_ values; the backend checks them against the header).
namespace vk {
inline constexpr int kCancel = 0x03;  // Ctrl+Pause (Break)
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kClear = 0x0C;  // keypad 5 without Num Lock
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12;  // Alt
inline constexpr int kPause = 0x13;
inline constexpr int kCapital = 0x14;  // Caps Lock
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPrior = 0x21;  // Page Up
inline constexpr int kNext = 0x22;   // Page Down
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kSnapshot = 0x2C;  // Print Screen
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kNumpad0 = 0x60;  // .. kNumpad0 + 9, with Num Lock on
inline constexpr int kMultiply = 0x6A;
inline constexpr int kAdd = 0x6B;
inline constexpr int kSubtract = 0x6D;
inline constexpr int kDecimal = 0x6E;
inline constexpr int kDivide = 0x6F;
inline constexpr int kF1 = 0x70;  // .. kF1 + 11 for F12
inline constexpr int kNumLock = 0x90;
inline constexpr int kScroll = 0x91;
inline constexpr int kLShift = 0xA0;
inline constexpr int kRShift = 0xA1;
inline constexpr int kLControl = 0xA2;
inline constexpr int kRControl = 0xA3;
inline constexpr int kLMenu = 0xA4;
inline constexpr int kRMenu = 0xA5;
}  // namespace vk

// The keyboard as a key goes down.
struct Win32KeyState {
  bool shift = false, ctrl = false, alt = false;
  bool caps_lock = false, num_lock = false;
  bool repeat = false;  // the key was down already (bit 30 of the message)
};

// The press for virtual key `vk`. `layout_char` is the character the key
// gives without Shift in the keyboard layout (MapVirtualKey's
// MAPVK_VK_TO_CHAR, letters in lower case), 0 if none. What a printable
// key types follows a US layout, as the Linux window's keys do.
KeyPress TranslateWin32Key(int vk, char layout_char, const Win32KeyState& state);

}  // namespace spiral
