// Screenshots read back: the attributes as indexed pixels, the palette as
// PLTE.
#include "platform/frame/screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "services/screen.h"
#include "tests/screenshot_fixture.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::IndexedImage;
using testing::ReadPng;
using testing::TempPath;

// Draws through the fixture's screen, writes it out with Shoot and compares the PNG read back with
// the screen's own state. Pixels must hold the attributes themselves, so a palette change shows up
// only in PLTE. The last test calls WriteScreenshot directly, as Shoot expects every write to
// succeed.
constexpr int kPngPalette = 3;  // PNG colour type "palette"

TEST_F(ScreenshotTest, IsAnIndexedImageOfTheAttributes) {
  for (int a = 1; a < 16; ++a)
    screen.DrawCircle(static_cast<float>(a * 30 - 300), 0, 4, static_cast<int16_t>(a));
  // The fixture's window has y growing upwards, so (-320, 239) is the first pixel in memory and
  // (319, -240) the last; radius 0 marks just that pixel.
  screen.DrawCircle(-320, 239, 0, 13);  // top left pixel
  screen.DrawCircle(319, -240, 0, 14);  // bottom right pixel
  screen.LocateCursor(10, 1);
  screen.PrintText("Points to display(max 400)? ");
  const IndexedImage image = Shoot();
  EXPECT_EQ(image.width, kScreenWidth);
  EXPECT_EQ(image.height, kScreenHeight);
  EXPECT_EQ(image.color_type, kPngPalette);
  EXPECT_TRUE(image.bit_depth == 4 || image.bit_depth == 8) << image.bit_depth;
  // Stops here on a wrong size, since front, back and the comparison with screen.Pixels() rely on
  // a full image, and Shoot returns one even after a failed read.
  ASSERT_EQ(image.pixels.size(), static_cast<size_t>(kScreenWidth * kScreenHeight));
  EXPECT_EQ(image.pixels.front(), 13);
  EXPECT_EQ(image.pixels.back(), 14);
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), screen.Pixels()));
}

TEST_F(ScreenshotTest, PaletteEntriesAreExpandedToEightBits) {
  const IndexedImage image = Shoot();
  ASSERT_EQ(image.plte.size(), 16u);
  using Rgb8 = std::array<uint8_t, 3>;
  EXPECT_EQ(image.plte[0], (Rgb8{0, 0, 0}));
  EXPECT_EQ(image.plte[4], (Rgb8{170, 0, 0}));       // 42
  EXPECT_EQ(image.plte[6], (Rgb8{170, 85, 0}));      // 42, 21
  EXPECT_EQ(image.plte[8], (Rgb8{85, 85, 85}));      // 21
  EXPECT_EQ(image.plte[15], (Rgb8{255, 255, 255}));  // 63

  // Every 6-bit level, as round(v * 255 / 63).
  for (int v = 0; v < 64; ++v) {
    // Red is the low byte, then green, then blue. For v = 20, attribute 6 gets levels 20, 43 and
    // 10, expected as 81, 174 and 40.
    screen.SetPaletteEntry(static_cast<int16_t>(1 + v % 15), v + 256 * (63 - v) + 65536 * (v / 2));
    const IndexedImage shot = Shoot();
    // No level falls halfway between two integers, so the rounding has no ties to settle.
    const auto level = [](int c) { return static_cast<uint8_t>(std::lround(c * 255.0 / 63)); };
    ASSERT_EQ(shot.plte[1 + v % 15], (Rgb8{level(v), level(63 - v), level(v / 2)})) << v;
  }
}

TEST_F(ScreenshotTest, PaletteChangeKeepsPixelsAndRecolours) {
  screen.DrawCircle(0, 0, 3, 9);
  screen.PrintText("FPS:");
  const IndexedImage before = Shoot();
  screen.SetPaletteEntry(9, 10 + 256 * 20 + 65536 * 30);
  // Green alone at its top level, 63, hence 0, 255, 0 below.
  screen.SetPaletteEntry(15, 63 * 256);
  const IndexedImage after = Shoot();
  EXPECT_EQ(before.pixels, after.pixels);
  ASSERT_EQ(after.plte.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    if (i == 9 || i == 15) continue;
    EXPECT_EQ(before.plte[i], after.plte[i]) << i;
  }
  using Rgb8 = std::array<uint8_t, 3>;
  EXPECT_EQ(before.plte[9], (Rgb8{85, 85, 255}));
  EXPECT_EQ(after.plte[9], (Rgb8{40, 81, 121}));
  EXPECT_EQ(after.plte[15], (Rgb8{0, 255, 0}));
}

TEST_F(ScreenshotTest, ReportsAPathThatCannotBeWritten) {
  std::string error;
  EXPECT_FALSE(WriteScreenshot("/nonexistent-dir/shot.png", screen.View(), &error));
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace spiral
