#include "platform/frame_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace spiral {
namespace {

TEST(FrameConvert, EveryPixelTakesItsPaletteColour) {
  std::mt19937 gen(3);
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(gen() % 16);
  Palette palette;
  for (Rgb6& c : palette)
    c = Rgb6{static_cast<uint8_t>(gen() % 64), static_cast<uint8_t>(gen() % 64),
             static_cast<uint8_t>(gen() % 64)};
  palette[3] = Rgb6{63, 21, 0};
  // Rows wider than the frame, as a texture may have them.
  const int pitch = kScreenWidth * 4 + 64;
  std::vector<uint8_t> out(static_cast<size_t>(pitch) * kScreenHeight, 0xAB);
  ExpandFrame(FrameView{pixels.data(), &palette}, out.data(), pitch);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const Rgb6& c = palette[pixels[y * kScreenWidth + x]];
      const uint8_t* px = &out[y * pitch + x * 4];  // B, G, R, A in memory
      ASSERT_EQ(px[0], (c.b * 255 * 2 + 63) / 126) << x << "," << y;
      ASSERT_EQ(px[1], (c.g * 255 * 2 + 63) / 126);
      ASSERT_EQ(px[2], (c.r * 255 * 2 + 63) / 126);
      ASSERT_EQ(px[3], 255);
    }
    ASSERT_EQ(out[y * pitch + kScreenWidth * 4], 0xAB) << "wrote past the row";
  }
  EXPECT_EQ(ArgbColours(palette)[3], 0xFFFF5500u);
}

}  // namespace
}  // namespace spiral
