// The scaled expansion of a frame for the window, at every code level the
// machine runs, against the plain per-pixel lookup.
#include "platform/frame_scale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/frame_convert.h"

namespace spiral {
namespace {

TEST(FrameScale, EveryLevelAndScaleGivesThePlainBlocks) {
  std::mt19937 gen(11);
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight);
  // Stray high bits too: only the low four select a colour.
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(gen() % 256);
  Palette palette;
  for (Rgb6& c : palette)
    c = Rgb6{static_cast<uint8_t>(gen() % 64), static_cast<uint8_t>(gen() % 64),
             static_cast<uint8_t>(gen() % 64)};
  const FrameView frame{pixels.data(), &palette};
  const auto colours = ArgbColours(palette);
  for (int l = 0; l < kCodeLevels; ++l) {
    const CodeLevel level = static_cast<CodeLevel>(l);
    if (!CodeLevelRunnable(level)) continue;
    for (int scale : {1, 2, 3, 4, 5}) {
      SCOPED_TRACE(::testing::Message() << CodeLevelName(level) << " scale " << scale);
      // Rows wider than the picture, as a texture may have them.
      const int width = kScreenWidth * scale, height = kScreenHeight * scale;
      const int pitch = width * 4 + 64;
      std::vector<uint8_t> out(static_cast<size_t>(pitch) * height, 0xAB);
      ExpandFrameScaledAt(level, frame, out.data(), pitch, scale);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          uint32_t got;
          std::memcpy(&got, &out[static_cast<size_t>(y) * pitch + x * 4], 4);
          const uint32_t want = colours[pixels[(y / scale) * kScreenWidth + x / scale] & 0x0F];
          ASSERT_EQ(got, want) << x << "," << y;
        }
        ASSERT_EQ(out[static_cast<size_t>(y) * pitch + width * 4], 0xAB) << "wrote past the row";
      }
    }
  }
}

TEST(FrameScale, ScalesOutsideTheRangeWriteNothing) {
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight, 3);
  Palette palette{};
  std::vector<uint8_t> out(64, 0xAB);
  for (int scale : {0, -1, kMaxFrameScale + 1}) {
    ExpandFrameScaled(FrameView{pixels.data(), &palette}, out.data(), 0, scale);
    EXPECT_EQ(out[0], 0xAB) << scale;
  }
}

}  // namespace
}  // namespace spiral
