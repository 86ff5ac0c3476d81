// A frame as 32-bit pixels: each attribute through its palette entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/frame/frame.h"

namespace spiral {

// The ARGB colour of each attribute, opaque.
inline std::array<uint32_t, kPaletteSize> ArgbColours(const Palette& palette) {
  std::array<uint32_t, kPaletteSize> colours;
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb6& c = palette[i];
    colours[i] = 0xff000000u | uint32_t{Expand6(c.r)} << 16 | uint32_t{Expand6(c.g)} << 8 |
                 uint32_t{Expand6(c.b)};
  }
  return colours;
}

// The colour of each attribute as the bytes red, green, blue and alpha
// (opaque) in memory, as a canvas takes them.
inline std::array<uint32_t, kPaletteSize> RgbaColours(const Palette& palette) {
  std::array<uint32_t, kPaletteSize> colours;
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb6& c = palette[i];
    const uint8_t bytes[4] = {Expand6(c.r), Expand6(c.g), Expand6(c.b), 0xff};
    std::memcpy(&colours[i], bytes, sizeof bytes);
  }
  return colours;
}

// Writes the frame's 640 x 480 pixels, each the 32-bit value colours gives
// its attribute, in rows pitch_bytes apart. Two pixels are looked up at
// once, in a table of the 256 pairs of attributes.
inline void ExpandFrameWith(const std::array<uint32_t, kPaletteSize>& colours,
                            const FrameView& frame, void* dst, int pitch_bytes) {
  uint64_t pairs[256];
  for (int hi = 0; hi < kPaletteSize; ++hi)
    for (int lo = 0; lo < kPaletteSize; ++lo)
      pairs[hi << 4 | lo] = uint64_t{colours[hi]} << 32 | colours[lo];  // lo is the left pixel
  const uint8_t* src = frame.pixels;
  for (int y = 0; y < kScreenHeight; ++y, src += kScreenWidth) {
    uint8_t* row = static_cast<uint8_t*>(dst) + static_cast<std::ptrdiff_t>(y) * pitch_bytes;
    for (int x = 0; x < kScreenWidth; x += 2) {
      const uint64_t two = pairs[(src[x + 1] & 0x0F) << 4 | (src[x] & 0x0F)];
      std::memcpy(row + x * 4, &two, sizeof two);  // little-endian: the left pixel first
    }
  }
}

// The frame as ARGB pixels, for a window.
inline void ExpandFrame(const FrameView& frame, void* dst, int pitch_bytes) {
  ExpandFrameWith(ArgbColours(*frame.palette), frame, dst, pitch_bytes);
}

}  // namespace spiral
