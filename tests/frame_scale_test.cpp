// A frame in colours: the colour tables of a window and a page, and the
// scaled expansion through them at every code level the machine runs,
// against the plain per-pixel lookup.
#include "platform/frame/frame_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/frame/colours.h"

namespace spiral {
namespace {

// 6-bit levels and the 8-bit intensities they show as: 255 * v / 63
// rounded to nearest, worked out by hand.
struct Level {
  uint8_t six, eight;
};
constexpr Level kLevels[] = {{0, 0},    {1, 4},    {2, 8},    {10, 40},  {21, 85},
                             {31, 125}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};

TEST(Colours, SixBitLevelsExpandToRoundedEightBit) {
  for (const Level& l : kLevels) EXPECT_EQ(Expand6(l.six), l.eight) << int{l.six};
}

// A window takes ARGB values (blue, green, red, alpha in memory), a canvas
// red, green, blue and alpha bytes; the one expander writes either.
TEST(Colours, WindowAndCanvasPixelsInTheirOwnLayout) {
  Palette palette{};
  palette[3] = Rgb6{63, 21, 0};
  palette[9] = Rgb6{1, 32, 62};
  EXPECT_EQ(ArgbColours(palette)[3], 0xFFFF5500u);
  EXPECT_EQ(ArgbColours(palette)[9], 0xFF0482FBu);
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight, 3);
  pixels[1] = 9;
  std::vector<uint8_t> out(static_cast<size_t>(kScreenWidth) * 4 * kScreenHeight);
  ExpandFrameScaled(FrameView{pixels.data(), &palette}, RgbaColours(palette), out.data(),
                    kScreenWidth * 4, 1);
  const uint8_t want[] = {255, 85, 0, 255, 4, 130, 251, 255, 255, 85, 0, 255};
  for (size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(out[i], want[i]) << i;
  EXPECT_EQ(out[out.size() - 4], 255);
  ExpandFrameScaled(FrameView{pixels.data(), &palette}, ArgbColours(palette), out.data(),
                    kScreenWidth * 4, 1);
  const uint8_t want_argb[] = {0, 85, 255, 255, 251, 130, 4, 255};
  for (size_t i = 0; i < sizeof want_argb; ++i) EXPECT_EQ(out[i], want_argb[i]) << i;
}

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
    // The output aligned to 32 bytes (a window's buffer, written by
    // streaming stores where the CPU has them) and not.
    for (int misaligned : {0, 4}) {
      for (int scale : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(::testing::Message() << CodeLevelName(level) << " scale " << scale
                                          << " misaligned by " << misaligned);
        // Rows wider than the picture, as a texture may have them.
        const int width = kScreenWidth * scale, height = kScreenHeight * scale;
        const int pitch = width * 4 + 64;
        std::vector<uint8_t> buffer(static_cast<size_t>(pitch) * height + 64, 0xAB);
        uint8_t* out =
            buffer.data() + (32 - reinterpret_cast<uintptr_t>(buffer.data()) % 32) + misaligned;
        ExpandFrameScaledAt(level, frame, colours, out, pitch, scale);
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
}

// A window keeps the picture it showed and writes only what changed since:
// the changes found between two frames, expanded over the older picture,
// must give exactly the newer one, at every level and scale.
TEST(FrameScale, ChangesExpandedOverTheOldPictureGiveTheNewOne) {
  std::mt19937 gen(5);
  std::vector<uint8_t> before(kScreenWidth * kScreenHeight, 0);
  Palette old_palette;
  for (int i = 0; i < kPaletteSize; ++i)
    old_palette[i] = Rgb6{static_cast<uint8_t>(i * 4), static_cast<uint8_t>(63 - i), 9};
  for (int i = 0; i < 3000; ++i) before[gen() % before.size()] = static_cast<uint8_t>(gen() % 16);
  struct Case {
    const char* name;
    std::vector<int> changed_at;  // pixel offsets given a new attribute
    int recoloured;               // an attribute given a new colour, or -1
    bool stray_bits;              // changed pixels keep their colour but gain high bits
  };
  const Case cases[] = {
      {"nothing", {}, -1, false},
      {"one pixel", {123 * kScreenWidth + 301}, -1, false},
      {"the corners",
       {0, kScreenWidth - 1, (kScreenHeight - 1) * kScreenWidth, kScreenWidth * kScreenHeight - 1},
       -1,
       false},
      {"block edges",
       {5 * kScreenWidth + 31, 5 * kScreenWidth + 32, 6 * kScreenWidth + 63},
       -1,
       false},
      {"blocks apart in a row",
       {20 * kScreenWidth + 10, 20 * kScreenWidth + 300, 20 * kScreenWidth + 630},
       -1,
       false},
      {"a colour only", {}, 7, false},
      {"the background colour", {}, 0, false},
      {"pixels and a colour", {40 * kScreenWidth + 600, 41 * kScreenWidth + 2}, 12, false},
      {"only stray high bits", {77 * kScreenWidth + 77}, -1, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> now = before;
    Palette new_palette = old_palette;
    for (int at : c.changed_at)
      now[at] = c.stray_bits ? static_cast<uint8_t>(now[at] | 0x30)
                             : static_cast<uint8_t>((now[at] + 1 + gen() % 15) % 16);
    if (c.recoloured >= 0) new_palette[c.recoloured].b = 50;
    const FrameView old_frame{before.data(), &old_palette}, new_frame{now.data(), &new_palette};
    FrameChanges baseline_changes;
    FindFrameChangesAt(CodeLevel::kBaseline, new_frame, old_frame, &baseline_changes);
    const bool nothing_seen = c.changed_at.empty() && c.recoloured < 0;
    EXPECT_EQ(baseline_changes.None(), nothing_seen) << c.name;
    for (int l = 0; l < kCodeLevels; ++l) {
      const CodeLevel level = static_cast<CodeLevel>(l);
      if (!CodeLevelRunnable(level)) continue;
      FrameChanges changes;
      FindFrameChangesAt(level, new_frame, old_frame, &changes);
      for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message()
                     << c.name << ", " << CodeLevelName(level) << " scale " << scale);
        const int pitch = kScreenWidth * scale * 4 + 32;
        const size_t size = static_cast<size_t>(pitch) * kScreenHeight * scale;
        // 32-byte aligned, as a window's buffer is.
        std::vector<uint8_t> want_buffer(size + 32, 0xAB), got_buffer(size + 32, 0xAB);
        auto aligned = [](std::vector<uint8_t>& b) {
          return b.data() + (32 - reinterpret_cast<uintptr_t>(b.data()) % 32) % 32;
        };
        uint8_t* want = aligned(want_buffer);
        uint8_t* got = aligned(got_buffer);
        const ColourTable old_colours = ArgbColours(old_palette);
        const ColourTable new_colours = ArgbColours(new_palette);
        ExpandFrameScaledAt(level, new_frame, new_colours, want, pitch, scale);
        ExpandFrameScaledAt(level, old_frame, old_colours, got, pitch, scale);
        ExpandFrameScaledAt(level, new_frame, new_colours, got, pitch, scale, &changes);
        ASSERT_EQ(0, std::memcmp(got, want, size));
      }
      // Every level finds the same spans.
      EXPECT_EQ(0, std::memcmp(changes.blocks, baseline_changes.blocks, sizeof changes.blocks));
      EXPECT_EQ(changes.left, baseline_changes.left);
      EXPECT_EQ(changes.right, baseline_changes.right);
      EXPECT_EQ(changes.top, baseline_changes.top);
      EXPECT_EQ(changes.bottom, baseline_changes.bottom);
    }
  }
}

// The blocks and their box: the blocks that hold a change, nothing else.
TEST(FrameScale, ChangesAreTheBlocksThatHoldThem) {
  std::vector<uint8_t> before(kScreenWidth * kScreenHeight, 0), now = before;
  Palette palette{};
  now[10 * kScreenWidth + 41] = 3;    // block 5 of row 10
  now[10 * kScreenWidth + 200] = 3;   // block 25 of row 10
  now[300 * kScreenWidth + 639] = 1;  // the last block of row 300, in the second word
  FrameChanges changes;
  FindFrameChanges(FrameView{now.data(), &palette}, FrameView{before.data(), &palette}, &changes);
  auto set_blocks = [&](int y) {
    std::vector<int> set;
    for (int k = 0; k < kChangeBlocks; ++k)
      if (changes.Set(y, k)) set.push_back(k);
    return set;
  };
  EXPECT_EQ(set_blocks(10), (std::vector<int>{41 / kChangeBlock, 200 / kChangeBlock}));
  EXPECT_EQ(set_blocks(300), (std::vector<int>{kChangeBlocks - 1}));
  EXPECT_EQ(set_blocks(11), std::vector<int>{});
  EXPECT_EQ(changes.left, 41 / kChangeBlock * kChangeBlock);
  EXPECT_EQ(changes.right, 640);
  EXPECT_EQ(changes.top, 10);
  EXPECT_EQ(changes.bottom, 301);
}

TEST(FrameScale, ScalesOutsideTheRangeWriteNothing) {
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight, 3);
  Palette palette{};
  std::vector<uint8_t> out(64, 0xAB);
  for (int scale : {0, -1, kMaxFrameScale + 1}) {
    ExpandFrameScaled(FrameView{pixels.data(), &palette}, ArgbColours(palette), out.data(), 0,
                      scale);
    EXPECT_EQ(out[0], 0xAB) << scale;
  }
}

}  // namespace
}  // namespace spiral
