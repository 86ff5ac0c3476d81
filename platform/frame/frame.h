// The screen a backend shows: a 640 x 480 surface of 4-bit colour
// attributes seen through a 16-entry palette of 6-bit components.
#pragma once

#include <array>
#include <cstdint>

namespace spiral {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kPaletteSize = 16;
inline constexpr int kLastColumn = kScreenWidth - 1;
inline constexpr int kLastRow = kScreenHeight - 1;

// One palette entry: red, green and blue, each 0..63.
struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

using Palette = std::array<Rgb6, kPaletteSize>;

// 6-bit component to 8-bit intensity: round(v * 255 / 63).
constexpr uint8_t Expand6(uint8_t v) {
  return static_cast<uint8_t>((v * 255 * 2 + 63) / (63 * 2));
}

// What a backend is asked to show: the attribute of every pixel, row by row
// from the top left, and the palette that gives them their colours.
struct FrameView {
  const uint8_t* pixels;  // kScreenWidth * kScreenHeight attributes 0..15
  const Palette* palette;
};

}  // namespace spiral
