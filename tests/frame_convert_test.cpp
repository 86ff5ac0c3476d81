#include "platform/frame/frame_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace spiral {
namespace {

// 6-bit levels and the 8-bit intensities they show as: 255 * v / 63
// rounded to nearest, worked out by hand.
struct Level {
  uint8_t six, eight;
};
constexpr Level kLevels[] = {{0, 0},    {1, 4},    {2, 8},    {10, 40},  {21, 85},
                             {31, 125}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};

TEST(FrameConvert, SixBitLevelsExpandToRoundedEightBit) {
  for (const Level& l : kLevels) EXPECT_EQ(Expand6(l.six), l.eight) << int{l.six};
}

TEST(FrameConvert, EveryPixelTakesItsPaletteColour) {
  std::mt19937 gen(3);
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(gen() % 16);
  // Each entry a level from the table, so that every colour expected is
  // known without the formula.
  Palette palette;
  std::array<std::array<uint8_t, 3>, kPaletteSize> expected;  // R, G, B
  constexpr int kCount = sizeof kLevels / sizeof kLevels[0];
  for (int i = 0; i < kPaletteSize; ++i) {
    const Level& r = kLevels[gen() % kCount];
    const Level& g = kLevels[gen() % kCount];
    const Level& b = kLevels[gen() % kCount];
    palette[i] = Rgb6{r.six, g.six, b.six};
    expected[i] = {r.eight, g.eight, b.eight};
  }
  // Rows wider than the frame, as a texture may have them.
  const int pitch = kScreenWidth * 4 + 64;
  std::vector<uint8_t> out(static_cast<size_t>(pitch) * kScreenHeight, 0xAB);
  ExpandFrame(FrameView{pixels.data(), &palette}, out.data(), pitch);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::array<uint8_t, 3>& c = expected[pixels[y * kScreenWidth + x]];
      const uint8_t* px = &out[y * pitch + x * 4];  // B, G, R, A in memory
      ASSERT_EQ(px[0], c[2]) << x << "," << y;
      ASSERT_EQ(px[1], c[1]);
      ASSERT_EQ(px[2], c[0]);
      ASSERT_EQ(px[3], 255);
    }
    ASSERT_EQ(out[y * pitch + kScreenWidth * 4], 0xAB) << "wrote past the row";
  }
  palette[3] = Rgb6{63, 21, 0};
  EXPECT_EQ(ArgbColours(palette)[3], 0xFFFF5500u);
}

// A canvas takes red, green, blue and alpha bytes in that order.
TEST(FrameConvert, CanvasPixelsAreRgbaBytes) {
  Palette palette{};
  palette[3] = Rgb6{63, 21, 0};
  palette[9] = Rgb6{1, 32, 62};
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight, 3);
  pixels[1] = 9;
  std::vector<uint8_t> out(static_cast<size_t>(kScreenWidth) * 4 * kScreenHeight);
  ExpandFrameWith(RgbaColours(palette), FrameView{pixels.data(), &palette}, out.data(),
                  kScreenWidth * 4);
  const uint8_t want[] = {255, 85, 0, 255, 4, 130, 251, 255, 255, 85, 0, 255};
  for (size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(out[i], want[i]) << i;
  EXPECT_EQ(out[out.size() - 4], 255);
}

}  // namespace
}  // namespace spiral
