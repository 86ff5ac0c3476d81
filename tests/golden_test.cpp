// Whole frames of the real program compared with a screen worked out by
// hand: one point on the axis, rising by 0.02 a step, drawn as radius-2
// dots in attribute 8 and wiped four steps later.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::IndexedImage;

// The twelve pixels of a radius-2 circle.
constexpr int kRing2[12][2] = {{0, 2},  {0, -2},  {2, 0}, {-2, 0}, {1, 2},  {-1, 2},
                               {1, -2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}};

void Ring(std::vector<uint8_t>& screen, int cx, int cy, uint8_t attribute) {
  for (const auto& o : kRing2) screen[(cy + o[1]) * 640 + cx + o[0]] = attribute;
}

TEST(Golden, OnePointOverItsFirstFrames) {
  for (int frames : {1, 3, 4, 5, 6, 9}) {
    SCOPED_TRACE(frames);
    const std::string png = testing::TempPath(".png");
    const auto run = testing::RunSpiral({"--headless", "--keys", "1{Enter}", "--frames",
                                         std::to_string(frames), "--screenshot", png});
    ASSERT_EQ(run.status, 0) << run.err;
    IndexedImage got;
    std::string error;
    ASSERT_TRUE(testing::ReadPng(png, &got, &error)) << error;
    std::remove(png.c_str());
    EXPECT_EQ(got.color_type, 3);

    // Count 1: Half = 0.5, so radius 0 and radial step 0: the point stays on
    // the axis, x = y = 0, colour floor(40 / 5) = 8, dot radius 2, screen x
    // 10 (column 330). Its height starts at 1/3 - 10 and rises 0.02 a step;
    // screen y = 9z + 10, row = round(239 - screen y).
    std::vector<uint8_t> want(640 * 480, 0);
    std::vector<int> rows;
    float z = static_cast<float>(1.0 / 3 - 10);
    for (int f = 1; f <= frames; ++f) {
      // The wipe first: at the origin, window (10, 10) = pixel (330, 229),
      // for the first four steps, then over the dot of four steps ago.
      if (f <= 4)
        Ring(want, 330, 229, 0);
      else
        Ring(want, 330, rows[f - 5], 0);
      const float sy = static_cast<float>(9.0 * z + 10);
      rows.push_back(static_cast<int>(std::nearbyint(239.0 - sy)));
      Ring(want, 330, rows.back(), 8);
      z = static_cast<float>(z + 0.019999999552965164);
    }
    EXPECT_EQ(rows[0], 316);
    ASSERT_EQ(got.pixels.size(), want.size());
    int wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) wrong += got.pixels[i] != want[i];
    EXPECT_EQ(wrong, 0) << "pixels that differ";

    // The cool ramp: attribute c is (4c, 4c, 62), written as v * 255 / 63.
    ASSERT_EQ(got.plte.size(), 16u);
    EXPECT_EQ(got.plte[0], (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(got.plte[8], (std::array<uint8_t, 3>{130, 130, 251}));
    EXPECT_EQ(got.plte[1], (std::array<uint8_t, 3>{16, 16, 251}));
  }
}

}  // namespace
}  // namespace spiral
