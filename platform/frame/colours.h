// The colours of a frame's 16 attributes as 32-bit pixels, in the layout
// of whoever shows them: the frame expander (frame_scale.h) writes each
// pixel as the value the table gives its attribute.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/frame/frame.h"

namespace spiral {

using ColourTable = std::array<uint32_t, kPaletteSize>;

// ARGB, opaque: a window's pixels (blue first in memory).
inline ColourTable ArgbColours(const Palette& palette) {
  ColourTable colours;
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb6& c = palette[i];
    colours[i] = 0xff000000u | uint32_t{Expand6(c.r)} << 16 | uint32_t{Expand6(c.g)} << 8 |
                 uint32_t{Expand6(c.b)};
  }
  return colours;
}

// The bytes red, green, blue and alpha (opaque) in memory, as a canvas
// takes them.
inline ColourTable RgbaColours(const Palette& palette) {
  ColourTable colours;
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb6& c = palette[i];
    const uint8_t bytes[4] = {Expand6(c.r), Expand6(c.g), Expand6(c.b), 0xff};
    std::memcpy(&colours[i], bytes, sizeof bytes);
  }
  return colours;
}

}  // namespace spiral
