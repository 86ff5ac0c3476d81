// The screen services on a fake display: circles, the window mapping, the
// palette and the text output.
#include "services/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "services/font.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::RowText;
using Pixel = std::pair<int, int>;  // column, row
using PixelSet = std::set<Pixel>;

// Every pixel not of attribute 0.
PixelSet LitPixels(const Screen& screen) {
  // A pixel drawn with attribute 0 looks the same as an untouched one, so tests that look for
  // drawn pixels must draw with another attribute.
  PixelSet out;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (screen.PixelAt(x, y) != 0) out.insert({x, y});
  return out;
}

// The offsets (±a, ±b) of a table row such as "(±1, ±2)".
void AddSymmetric(PixelSet& set, int a, int b) {
  // The set swallows the duplicates that a zero gives: (1, 2) adds four offsets, (0, 2) two and
  // (0, 0) one.
  for (int sa : {-1, 1})
    for (int sb : {-1, 1}) set.insert({sa * a, sb * b});
}

// Only the signs are mirrored, not the axes, so a table has to list both (1, 2) and (2, 1).
PixelSet Offsets(std::initializer_list<Pixel> pairs) {
  PixelSet out;
  for (auto [a, b] : pairs) AddSymmetric(out, a, b);
  return out;
}

// With clip false, pixels off the screen stay in the result, so that is meant for circles known to
// lie wholly inside.
PixelSet Translate(const PixelSet& offsets, int cx, int cy, bool clip) {
  PixelSet out;
  for (auto [dx, dy] : offsets) {
    const int x = cx + dx, y = cy + dy;
    if (!clip || (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)) out.insert({x, y});
  }
  return out;
}

// The window the program sets: one unit per pixel, y upwards, origin at
// pixel (320, 239).
float WindowX(int column) {
  // WindowX and WindowY undo the mapping of the program's window, so a test can name a pixel and
  // get the coordinates that reach it. They are right only while that window is set.
  return static_cast<float>(column - 320);
}
// Row 0 gives 239 and row 479 gives -240, since y grows upwards.
float WindowY(int row) {
  return static_cast<float>(239 - row);
}

// Gives each test a fresh fake display and a screen already in graphics mode, with no window set.
// A test that wants the program's coordinates has to call UseProgramWindow itself.
class ScreenTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running on a screen without a graphics mode.
  void SetUp() override { ASSERT_TRUE(screen.EnterGraphicsMode()); }
  // 639 units span the 639 steps between the first and last column, and 479 units those between
  // the rows, so the scale is exactly 1 both ways.
  void UseProgramWindow() { screen.SetWindow(-320, -240, 319, 239, true); }
  // Draws a radius-0 circle and says which pixel it set.
  Pixel MapThroughCircle(float wx, float wy) {
    // This wipes whatever the test drew before and homes the cursor, so checks on those have to
    // come before the call.
    screen.ClearScreen();
    screen.DrawCircle(wx, wy, 0, 15);
    const PixelSet lit = LitPixels(screen);
    // No pixel, or more than one, gives a position no case expects, so the caller's comparison
    // fails.
    if (lit.size() != 1) return {-1, -1};
    return *lit.begin();
  }

  // Members are built in the order declared and destroyed in reverse, so the display exists before
  // the screen that is built on it, and outlives it.
  testing::FakeBackend display;
  Screen screen{display};
};

// The offsets are written out by hand, apart from both the drawing code and ReferenceCircle, so an
// error shared by those two would still show. The index is not checked: r must be 0 to 4.
const PixelSet& CircleOffsets(int r) {
  static const std::vector<PixelSet> sets = {
      Offsets({{0, 0}}),
      Offsets({{0, 1}, {1, 0}}),
      Offsets({{0, 2}, {2, 0}, {1, 2}, {2, 1}}),
      Offsets({{0, 3}, {3, 0}, {1, 3}, {3, 1}, {2, 2}}),
      Offsets({{0, 4}, {4, 0}, {1, 4}, {4, 1}, {2, 3}, {3, 2}, {3, 3}}),
  };
  return sets[r];
}

TEST_F(ScreenTest, SmallCirclesSetExactlyTheirOffsets) {
  UseProgramWindow();
  // A second check on the table itself. For radius 4, the pairs (0, 4) and (4, 0) give two pixels
  // each and the other five give four each: 2 + 2 + 20 = 24.
  const size_t expected_counts[] = {1, 4, 12, 16, 24};
  for (int r = 0; r <= 4; ++r) {
    SCOPED_TRACE("radius " + std::to_string(r));
    screen.ClearScreen();
    screen.DrawCircle(0, 0, static_cast<float>(r), 7);
    const PixelSet lit = LitPixels(screen);
    EXPECT_EQ(lit.size(), expected_counts[r]);
    // Window point (0, 0) is pixel (320, 239), far enough from the edges that a radius of 4 needs
    // no clipping.
    EXPECT_EQ(lit, Translate(CircleOffsets(r), 320, 239, false));
    for (auto [x, y] : lit) EXPECT_EQ(screen.PixelAt(x, y), 7);
  }
}

TEST_F(ScreenTest, CirclesAtTheEdgesKeepOnlyTheirOnScreenPixels) {
  UseProgramWindow();
  struct Case {
    const char* name;
    int cx, cy;
  };
  const Case cases[] = {
      {"left", 2, 200},        {"right", 637, 200},        {"top", 300, 1},
      {"bottom", 300, 478},    {"top left", 0, 0},         {"top right", 639, 0},
      {"bottom left", 0, 479}, {"bottom right", 639, 479}, {"beyond left", -3, 100},
      {"beyond top", 100, -4}, {"beyond right", 643, 100}, {"beyond bottom", 100, 483},
  };
  // The centres beyond an edge are at most 4 pixels out, so part of the outline still shows. With
  // the centre at row -4, just the pixels (99, 0), (100, 0) and (101, 0) are left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.ClearScreen();
    screen.DrawCircle(WindowX(c.cx), WindowY(c.cy), 4, 12);
    const PixelSet expected = Translate(CircleOffsets(4), c.cx, c.cy, true);
    // These two checks guard the cases: an expected set that was empty or complete would say
    // nothing about clipping.
    EXPECT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), CircleOffsets(4).size());
    EXPECT_EQ(LitPixels(screen), expected);
  }
  // Just too far out: nothing at all.
  screen.ClearScreen();
  // From column -5 a radius of 4 reaches column -1, and from row 484 it reaches row 480, each one
  // pixel short of the screen.
  screen.DrawCircle(WindowX(-5), WindowY(100), 4, 12);
  screen.DrawCircle(WindowX(100), WindowY(484), 4, 12);
  EXPECT_TRUE(LitPixels(screen).empty());
}

TEST_F(ScreenTest, CircleReplacesAttributesAndLeavesTheRest) {
  UseProgramWindow();
  screen.DrawCircle(0, 0, 3, 9);
  // Attribute 0 is written like the others, so drawing the same circle again with 0 erases it.
  screen.DrawCircle(0, 0, 3, 0);  // a wipe
  EXPECT_TRUE(LitPixels(screen).empty());
  screen.DrawCircle(0, 0, 2, 5);
  // This centre is pixel (321, 239), one to the right of the first. Pixel (321, 241) is offset (1,
  // 2) of the first circle and (0, 2) of this one, while (322, 239) is offset (2, 0) of the first
  // and not on the second.
  screen.DrawCircle(1, 0, 2, 6);
  EXPECT_EQ(screen.PixelAt(322, 239), 5);  // only the first circle
  EXPECT_EQ(screen.PixelAt(321, 241), 6);  // both: the later one wins
  EXPECT_EQ(screen.PixelAt(320, 239), 0);  // centres stay unset
}

// The circle rule written out plainly, pixel by pixel with bounds checks,
// for comparison with the drawing code and its shortcuts.
struct ReferenceWindow {
  // While this is false the other fields are not read and coordinates are taken as pixels, with y
  // downwards.
  bool set = false;
  double x1 = 0, y1 = 0, x2 = 639, y2 = 479;
  bool upwards = true;
};

// Maps the centre and radius to pixels in double, rounds them, then walks one eighth of the circle
// and mirrors each step into the other seven. It adds to px without clearing it, so the caller has
// to blank the buffer first.
void ReferenceCircle(std::vector<uint8_t>& px, const ReferenceWindow& w, float wx, float wy,
                     float radius, int attribute) {
  double fx = wx, fy = wy, fr = radius;
  if (w.set) {
    // In the program's window 10.5 becomes (10.5 + 320) * 639 / 639 = 330.5, which lrint below
    // takes to the even 330.
    fx = (static_cast<double>(wx) - w.x1) * 639 / (w.x2 - w.x1);
    fy = w.upwards ? (w.y2 - static_cast<double>(wy)) * 479 / (w.y2 - w.y1)
                   : (static_cast<double>(wy) - w.y1) * 479 / (w.y2 - w.y1);
    // The radius uses the horizontal scale alone, so a circle stays round in pixels even where the
    // two scales differ.
    fr = static_cast<double>(radius) * 639 / (w.x2 - w.x1);
  }
  // lrint follows the current rounding mode, by default nearest with halves to even.
  const long cx = std::lrint(fx), cy = std::lrint(fy), r = std::lrint(fr);
  // Each pixel is tested by itself, so a circle that is partly off the screen keeps the rest and
  // never wraps into a neighbouring row.
  auto plot = [&](long x, long y) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      px[y * kScreenWidth + x] = static_cast<uint8_t>(attribute);
  };
  // d tells whether y must shrink at the next step. For r = 4 it runs -3, 0, -1, 6 while (x, y)
  // runs (0, 4), (1, 4), (2, 3), (3, 3), which are the offsets listed for radius 4.
  long x = 0, y = r, d = 1 - r;
  for (;;) {
    plot(cx + x, cy + y), plot(cx - x, cy + y), plot(cx + x, cy - y), plot(cx - x, cy - y);
    plot(cx + y, cy + x), plot(cx - y, cy + x), plot(cx + y, cy - x), plot(cx - y, cy - x);
    // The exit comes after the plotting, so a radius of 0 still sets its one pixel. A pixel radius
    // of -3 sets the four points 3 away along the axes and stops.
    if (x >= y) break;
    if (d >= 0) {
      // Both updates of d use x and y as they were for the pixel just plotted, so they must come
      // before the steps of y and x.
      d += 2 * (x - y) + 5;
      --y;
    } else {
      d += 2 * x + 3;
    }
    ++x;
  }
}

// Compares the whole pixel buffer with ReferenceCircle for random and chosen centres under several
// windows, so a stray pixel fails as surely as a missing one.
TEST_F(ScreenTest, CirclesMatchThePlainRuleEverywhere) {
  struct Window {
    const char* name;
    ReferenceWindow w;
  };
  // With bounds at half units, whole coordinates land on halves: x = 0 maps to 320.5 and so to
  // column 320, x = 1 to 321.5 and so to column 322. The scaled windows stretch or shrink the two
  // axes by different factors.
  const Window windows[] = {
      {"none", {}},
      {"program", {true, -320, -240, 319, 239, true}},
      {"one unit a pixel, moved", {true, -300, -250, 339, 229, true}},
      {"one unit a pixel, half-unit bounds", {true, -320.5, -240, 318.5, 239, true}},
      {"scaled downwards", {true, -100, -50, 100, 50, false}},
      {"scaled upwards", {true, 0, 0, 1000, 700, true}},
  };
  // The fixed seed gives the same centres on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped.
    return seed >> 8;
  };
  // At one unit a pixel the halves go to even: 0.5 draws as 0, 1.5 as 2, 2.5 as 2 and 4.5 as 4.
  // There 300 also overruns the screen's height wherever the centre is, and -3 tests a radius
  // below zero.
  const float radii[] = {0, 1, 2, 3, 4, 0.5f, 1.5f, 2.5f, 3.49f, 4.5f, 7, 15, 16, 17, 40, 300, -3};
  std::vector<uint8_t> expected(kScreenWidth * kScreenHeight);
  for (const Window& win : windows) {
    SCOPED_TRACE(win.name);
    // Leaving the mode is what removes the window set by the previous pass.
    screen.LeaveGraphicsMode();  // back to no window
    ASSERT_TRUE(screen.EnterGraphicsMode());
    if (win.w.set) {
      screen.SetWindow(static_cast<float>(win.w.x1), static_cast<float>(win.w.y1),
                       static_cast<float>(win.w.x2), static_cast<float>(win.w.y2), win.w.upwards);
    }
    // Without a window the centres are drawn from the pixel ranges instead.
    const double wx_lo = win.w.set ? win.w.x1 : 0, wx_hi = win.w.set ? win.w.x2 : 639;
    const double wy_lo = win.w.set ? win.w.y1 : 0, wy_hi = win.w.set ? win.w.y2 : 479;
    for (int i = 0; i < 600; ++i) {
      // Centres over the whole window and a margin beyond it, in steps of a
      // quarter unit so that halves come up often.
      const double span_x = wx_hi - wx_lo, span_y = wy_hi - wy_lo;
      // The factor 1.04 and the shift by 0.02 take the centre from 2 % of the span below the lower
      // bound to nearly 2 % above the upper one.
      const float wx = static_cast<float>(
          wx_lo - 0.02 * span_x + std::floor((next() % 4096) / 4096.0 * 1.04 * span_x * 4) / 4);
      const float wy = static_cast<float>(
          wy_lo - 0.02 * span_y + std::floor((next() % 4096) / 4096.0 * 1.04 * span_y * 4) / 4);
      const float radius = radii[next() % std::size(radii)];
      // 1 to 15, never 0: a circle of attribute 0 on a blank screen could not be seen, and the
      // comparison would pass whatever was drawn.
      const int attribute = 1 + static_cast<int>(next() % 15);
      screen.ClearScreen();
      std::fill(expected.begin(), expected.end(), 0);
      screen.DrawCircle(wx, wy, radius, static_cast<int16_t>(attribute));
      ReferenceCircle(expected, win.w, wx, wy, radius, attribute);
      ASSERT_EQ(0, std::memcmp(screen.Pixels(), expected.data(), expected.size()))
          << "centre (" << wx << ", " << wy << ") radius " << radius;
    }
    // Centres whose offsets from the window edge are not short binary
    // fractions, and halves just off the exact value.
    const float awkward[] = {1e-10f,     -1e-10f,      0.1f,        1.0f / 3, 123.456f, -319.5f,
                             -320.0001f, 238.5f,       0.5f,        1.5f,     2.5f,     -2.5f,
                             7e-6f,      -0.49999997f, 0.50000006f, 55.55f,   -99.99f,  49.999996f,
                             100.49999f, 100.50001f,   -100.5f,     2e-8f,    -3e-30f,  319.49997f};
    int k = 0;
    for (float ax : awkward) {
      for (float ay : awkward) {
        // k steps on here, so the two lines below use its new value. It also moves the centre to
        // the start, middle or end of the x range and to one of five places in the y range. The
        // cycles of 17, 3 and 5 share no factor, so the 24 * 24 pairs go through all 255
        // combinations.
        const float radius = radii[k++ % std::size(radii)];
        const float wx = static_cast<float>(wx_lo + ax + (wx_hi - wx_lo) * (k % 3) / 2);
        const float wy = static_cast<float>(wy_lo + ay + (wy_hi - wy_lo) * (k % 5) / 4);
        // Each value is used both as it is and moved along the window, so one pair gives four
        // centres.
        for (float cx : {ax, wx})
          for (float cy : {ay, wy}) {
            screen.ClearScreen();
            std::fill(expected.begin(), expected.end(), 0);
            screen.DrawCircle(cx, cy, radius, 11);
            ReferenceCircle(expected, win.w, cx, cy, radius, 11);
            ASSERT_EQ(0, std::memcmp(screen.Pixels(), expected.data(), expected.size()))
                << "centre (" << cx << ", " << cy << ") radius " << radius;
          }
      }
    }
  }
}

// Centres far beyond the screen, as a runaway value would give: nothing is
// drawn, and none of them is ever converted to an int that cannot hold it.
TEST_F(ScreenTest, CentresFarOffTheScreenDrawNothing) {
  UseProgramWindow();
  const float inf = std::numeric_limits<float>::infinity();
  // 2147483520 is the largest float below 2^31 and -2147483648 is the smallest int exactly, so
  // these sit at the very limits of the conversion. 4e8 fits an int with ease but is still far off
  // the screen.
  const float far[] = {
      1e30f,          -1e30f, 3e9f, -3e9f, 2147483520.0f,
      -2147483648.0f, 4e8f,   inf,  -inf,  std::numeric_limits<float>::quiet_NaN()};
  for (float x : far) {
    // The runaway value appears in one coordinate alone and then in both; the swapped call below
    // puts it in the other coordinate.
    for (float y : {0.0f, x}) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      for (float radius : {0.0f, 2.0f, 4.0f}) {
        screen.DrawCircle(x, y, radius, 9);
        screen.DrawCircle(y, x, radius, 9);
      }
      // The screen is not cleared between cases, so a pixel set by one would fail the later ones
      // as well; the first failure is the one to look at.
      EXPECT_TRUE(std::all_of(screen.Pixels(), screen.Pixels() + kScreenWidth * kScreenHeight,
                              [](uint8_t p) { return p == 0; }));
    }
  }
}

TEST_F(ScreenTest, ProgramWindowMapsOneUnitPerPixel) {
  UseProgramWindow();
  struct Case {
    float wx, wy;
    Pixel pixel;
  };
  // Halves go to even in pixels, not in window units: y = 0.5 is row 238.5 and so 238, while -0.5
  // is row 239.5 and so 240. The last case, 0.4 of a pixel outside the corner, still rounds to
  // pixel (0, 0).
  const Case cases[] = {
      {-320, 239, {0, 0}},       {319, -240, {639, 479}},   {10.5f, 10, {330, 229}},
      {0, 0, {320, 239}},        {11.5f, 0.5f, {332, 238}}, {-0.5f, -0.5f, {320, 240}},
      {-320.4f, 239.4f, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wx) + ", " + std::to_string(c.wy));
    EXPECT_EQ(MapThroughCircle(c.wx, c.wy), c.pixel);
  }
}

TEST_F(ScreenTest, OtherWindowsScaleAndOrderTheirBounds) {
  struct Case {
    float wx, wy;
    Pixel down, up;
  };
  // x -100..100 and y -50..50, given in reverse order: column
  // round((wx + 100) * 639 / 200); row round((wy + 50) * 479 / 100)
  // downwards, round((50 - wy) * 479 / 100) upwards.
  const Case cases[] = {
      {-100, -50, {0, 0}, {0, 479}},     {100, 50, {639, 479}, {639, 0}},
      {0, 0, {320, 240}, {320, 240}},  // 319.5 and 239.5 round to even
      {-50, 25, {160, 359}, {160, 120}}, {37.5f, -12.5f, {439, 180}, {439, 299}},
  };
  for (bool upwards : {false, true}) {
    // SetWindow has to sort the bounds. Used as given, they would mirror the picture and put x =
    // -100 in column 639 instead of 0.
    screen.SetWindow(100, 50, -100, -50, upwards);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.wx) + ", " + std::to_string(c.wy) +
                   (upwards ? " upwards" : " downwards"));
      EXPECT_EQ(MapThroughCircle(c.wx, c.wy), upwards ? c.up : c.down);
    }
  }
  // The radius follows the horizontal scale: 10 units are 31.95 pixels.
  screen.ClearScreen();
  // By the vertical scale the radius would be 47.9 pixels instead. The centre is pixel (320, 240)
  // in either direction of y, so it does not matter which window the loop left.
  screen.DrawCircle(0, 0, 10, 3);
  EXPECT_EQ(screen.PixelAt(320 + 32, 240), 3);
  EXPECT_EQ(screen.PixelAt(320, 240 - 32), 3);
  EXPECT_EQ(screen.PixelAt(320 + 31, 240), 0);
}

TEST_F(ScreenTest, WithoutWindowCoordinatesArePixels) {
  // The fixture sets no window, so y counts downwards from the top row, and halves still go to
  // even: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(MapThroughCircle(10, 20), Pixel(10, 20));
  EXPECT_EQ(MapThroughCircle(2.5f, 3.5f), Pixel(2, 4));
}

TEST_F(ScreenTest, EnteringTheModeAgainChangesNothing) {
  // Window, pixels, palette and cursor are all moved off their starting values first, so a reset
  // of one of them would show.
  UseProgramWindow();
  screen.DrawCircle(0, 0, 2, 4);
  screen.SetPaletteEntry(4, 63);
  screen.LocateCursor(5, 7);
  const PixelSet before = LitPixels(screen);
  EXPECT_TRUE(screen.EnterGraphicsMode());
  // One open in all, the one from SetUp: the second call must not reach the display.
  EXPECT_EQ(display.opens, 1);
  EXPECT_EQ(LitPixels(screen), before);
  EXPECT_EQ(screen.CurrentPalette()[4], (Rgb6{63, 0, 0}));
  EXPECT_EQ(screen.CursorRow(), 5);
  // This comes last because MapThroughCircle clears the pixels and the cursor checked above.
  EXPECT_EQ(MapThroughCircle(0, 0), Pixel(320, 239));  // window still in force
}

TEST_F(ScreenTest, LeavingAndEnteringStartsAfresh) {
  UseProgramWindow();
  screen.DrawCircle(0, 0, 2, 4);
  screen.SetPaletteEntry(15, 0);
  screen.LocateCursor(5, 7);
  screen.LeaveGraphicsMode();
  EXPECT_FALSE(screen.InGraphicsMode());
  EXPECT_EQ(display.closes, 1);
  // Entering after a leave opens the display anew and puts the pixels, palette, cursor and window
  // back to their starting state.
  ASSERT_TRUE(screen.EnterGraphicsMode());
  EXPECT_EQ(display.opens, 2);
  EXPECT_TRUE(LitPixels(screen).empty());
  EXPECT_EQ(screen.CurrentPalette(), kDefaultPalette);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  // With the old window still in force the same point would be pixel (330, 219).
  EXPECT_EQ(MapThroughCircle(10, 20), Pixel(10, 20));  // window removed
}

// This cannot use the fixture, whose SetUp enters graphics mode before a test could make the
// display unavailable.
TEST(ScreenModeTest, FailsWhenTheDisplayHasNoGraphicsMode) {
  testing::FakeBackend display;
  display.available = false;
  auto screen = std::make_unique<Screen>(display);
  EXPECT_FALSE(screen->EnterGraphicsMode());
  EXPECT_FALSE(screen->InGraphicsMode());
}

TEST_F(ScreenTest, DefaultPaletteHasTheDimAndBrightColours) {
  // Dim colours use 42 for a component that is on, and the bright ones add 21 to all three: entry
  // 1 is (0, 0, 42) and entry 9 is (21, 21, 63). Entry 6 breaks the pattern with its green halved.
  const Palette& p = screen.CurrentPalette();
  EXPECT_EQ(p[0], (Rgb6{0, 0, 0}));
  EXPECT_EQ(p[1], (Rgb6{0, 0, 42}));
  EXPECT_EQ(p[4], (Rgb6{42, 0, 0}));
  EXPECT_EQ(p[6], (Rgb6{42, 21, 0}));  // brown, not dark yellow
  EXPECT_EQ(p[8], (Rgb6{21, 21, 21}));
  EXPECT_EQ(p[9], (Rgb6{21, 21, 63}));
  EXPECT_EQ(p[14], (Rgb6{63, 63, 21}));
  EXPECT_EQ(p[15], (Rgb6{63, 63, 63}));
}

TEST_F(ScreenTest, PaletteValueSplitsIntoSixBitComponents) {
  struct Case {
    int32_t colour;
    Rgb6 rgb;
  };
  // The value is red + 256 * green + 65536 * blue with six bits for each, and bits outside those
  // fields are dropped rather than carried or clamped: 0x40 | 0x80 | 5 is 197, yet red becomes 5.
  const Case cases[] = {
      {0, {0, 0, 0}},
      {62 + 256 * 1 + 65536 * 33, {62, 1, 33}},
      {63 * 65536, {0, 0, 63}},
      {0x3F3F3F, {63, 63, 63}},
      {0x40 | 0x80 | 5, {5, 0, 0}},                   // bits 6 and 7 are not red
      {static_cast<int32_t>(0xFFC0C0C0), {0, 0, 0}},  // only bits 0-5, 8-13, 16-21 count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    screen.SetPaletteEntry(3, c.colour);
    EXPECT_EQ(screen.CurrentPalette()[3], c.rgb);
  }
  // Other entries are untouched, and a change leaves the pixels as they are.
  UseProgramWindow();
  screen.PrintText("A");
  screen.DrawCircle(0, 0, 1, 15);
  // A copy is needed, as Pixels() points at the screen's own buffer and comparing that with itself
  // would prove nothing.
  const std::vector<uint8_t> before(screen.Pixels(),
                                    screen.Pixels() + kScreenWidth * kScreenHeight);
  screen.SetPaletteEntry(15, 21 + 256 * 42);
  EXPECT_EQ(screen.CurrentPalette()[15], (Rgb6{21, 42, 0}));
  EXPECT_EQ(screen.CurrentPalette()[14], kDefaultPalette[14]);
  EXPECT_EQ(0, std::memcmp(screen.Pixels(), before.data(), before.size()));
}

TEST_F(ScreenTest, ClearScreenBlanksEverythingAndHomesTheCursor) {
  UseProgramWindow();
  // Row 30 does not scroll with the others, so this shows that clearing reaches it too.
  screen.LocateCursor(30, 70);
  screen.PrintText("bottom row");
  screen.DrawCircle(0, 0, 4, 9);
  screen.ClearScreen();
  EXPECT_TRUE(LitPixels(screen).empty());
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  // Clearing keeps the window: without it, (0, 0) would be the top left pixel.
  EXPECT_EQ(MapThroughCircle(0, 0), Pixel(320, 239));
}

TEST_F(ScreenTest, FontGlyphsAreDistinctAndBlankIsEmpty) {
  // RowText reads cells back by their glyphs, so no two may be alike.
  for (int a = 32; a < 127; ++a)
    for (int b = a + 1; b < 127; ++b)
      ASSERT_NE(0, std::memcmp(GlyphRows(static_cast<char>(a)), GlyphRows(static_cast<char>(b)),
                               kCellHeight))
          << static_cast<char>(a) << " and " << static_cast<char>(b);
  for (int y = 0; y < kCellHeight; ++y) EXPECT_EQ(GlyphRows(' ')[y], 0);
  EXPECT_EQ(0, std::memcmp(GlyphRows('\n'), GlyphRows(' '), kCellHeight));
}

TEST_F(ScreenTest, RateLineLeavesTheCursorOnTheNextRow) {
  screen.PrintText("FPS:");
  EXPECT_EQ(screen.CursorColumn(), 5);
  // The picture is 8 characters wide, padded on the left, so with the 4 of the label it fills
  // columns 1 to 12.
  screen.PrintPicture(60);
  screen.EndLine();
  EXPECT_EQ(RowText(screen, 1), "FPS:   60.00");
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
  // A shorter line later leaves the old characters beyond it.
  screen.LocateCursor(1, 1);
  // This line has 14 characters and the one that replaces it 12, so the final "70" stays behind
  // it.
  screen.PrintText("FPS:%123456.70");
  screen.LocateCursor(1, 1);
  screen.PrintText("FPS:");
  screen.PrintPicture(7.5f);
  EXPECT_EQ(RowText(screen, 1), "FPS:    7.5070");
}

TEST_F(ScreenTest, PrintTextWrapsWhatDoesNotFit) {
  const std::string long_text = std::string(50, 'a') + std::string(50, 'b');
  struct Case {
    const char* name;
    int row, column;
    std::string text;
    std::vector<std::pair<int, std::string>> rows;  // expected row texts
    // Column 81 means the row is full and the move to the next row is still pending.
    int end_row, end_column;
  };
  // Text that does not fit in the rest of the row moves whole to the next one: 10 characters from
  // column 75 would need column 84. What is longer than a row starts on a fresh row too and is
  // then cut at 80. Empty text moves nothing, even in the last column.
  const Case cases[] = {
      {"fits", 3, 71, "0123456789", {{3, std::string(70, ' ') + "0123456789"}, {4, ""}}, 3, 81},
      {"does not fit", 3, 75, "abcdefghij", {{3, ""}, {4, "abcdefghij"}}, 4, 11},
      {"longer than a row",
       5,
       1,
       long_text,
       {{5, long_text.substr(0, 80)}, {6, long_text.substr(80)}},
       6,
       21},
      {"longer than a row, mid-row",
       5,
       10,
       long_text,
       {{5, ""}, {6, long_text.substr(0, 80)}, {7, long_text.substr(80)}},
       7,
       21},
      {"empty", 4, 80, "", {{4, ""}}, 4, 80},
      {"in the last column", 4, 80, "x", {{4, std::string(79, ' ') + "x"}, {5, ""}}, 4, 81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.ClearScreen();
    screen.LocateCursor(c.row, c.column);
    screen.PrintText(c.text);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(RowText(screen, row), text) << "row " << row;
    EXPECT_EQ(screen.CursorRow(), c.end_row);
    EXPECT_EQ(screen.CursorColumn(), c.end_column);
  }
}

TEST_F(ScreenTest, FullRowThenEndLineAdvancesOnce) {
  screen.PrintText(std::string(80, 'x'));
  EXPECT_EQ(screen.CursorRow(), 1);
  // The row change that a full row leaves pending and the one from EndLine count as one, so no
  // blank row appears between them.
  screen.EndLine();
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
  // The next text after a full row goes to the next row, even one character.
  screen.LocateCursor(3, 1);
  screen.PrintText(std::string(80, 'y'));
  screen.PrintText("z");
  EXPECT_EQ(RowText(screen, 4), "z");
  EXPECT_EQ(screen.CursorColumn(), 2);
}

TEST_F(ScreenTest, EndLineOnRow29ScrollsTheRegion) {
  UseProgramWindow();
  // Rows are filled by placing the cursor, not by ending lines, so nothing scrolls before the call
  // under test.
  for (int row = 1; row <= kTextRows; ++row) {
    screen.LocateCursor(row, 1);
    screen.PrintText("row " + std::to_string(row));
  }
  // Dots in the scrolling region's last row and in row 30.
  screen.DrawCircle(WindowX(600), WindowY(29 * 16 - 8), 0, 9);
  // Text rows are 16 pixels high, so 29 * 16 - 8 = 456 is halfway down row 29 and 472 halfway down
  // row 30. Column 600 is well to the right of the text, so no character covers the dots.
  screen.DrawCircle(WindowX(600), WindowY(30 * 16 - 8), 0, 9);
  // The odd column shows that EndLine also returns to column 1.
  screen.LocateCursor(29, 20);
  screen.EndLine();
  EXPECT_EQ(screen.CursorRow(), 29);
  EXPECT_EQ(screen.CursorColumn(), 1);
  for (int row = 1; row <= 28; ++row)
    EXPECT_EQ(RowText(screen, row), "row " + std::to_string(row + 1)) << "row " << row;
  EXPECT_EQ(RowText(screen, 29), "");
  EXPECT_EQ(RowText(screen, 30), "row 30");
  EXPECT_EQ(screen.PixelAt(600, 28 * 16 - 8), 9);  // the dot moved up a row
  EXPECT_EQ(screen.PixelAt(600, 29 * 16 - 8), 0);
  EXPECT_EQ(screen.PixelAt(600, 30 * 16 - 8), 9);  // row 30 does not scroll
}

TEST_F(ScreenTest, TextRunningPastRow29Scrolls) {
  screen.LocateCursor(28, 1);
  screen.PrintText("first");
  // Ten characters from column 75 do not fit, and the row after 29 is reached by scrolling, not by
  // going on to row 30. That lifts "first" from row 28 to 27 and the blank row 29 to 28.
  screen.LocateCursor(29, 75);
  screen.PrintText("0123456789");  // starts on a new row: scrolls once
  EXPECT_EQ(RowText(screen, 27), "first");
  EXPECT_EQ(RowText(screen, 28), "");
  EXPECT_EQ(RowText(screen, 29), "0123456789");
  EXPECT_EQ(screen.CursorRow(), 29);
}

TEST_F(ScreenTest, EndLineOnRow30StaysThere) {
  screen.LocateCursor(1, 1);
  screen.PrintText("top");
  screen.LocateCursor(30, 10);
  screen.PrintText("bottom");
  // Row 30 lies outside the scrolling region, so ending a line there just returns to column 1 and
  // "top" stays in row 1.
  screen.EndLine();
  EXPECT_EQ(screen.CursorRow(), 30);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(RowText(screen, 1), "top");
  EXPECT_EQ(RowText(screen, 30), "         bottom");
}

TEST_F(ScreenTest, LocateCursorKeepsToTheGrid) {
  const struct {
    int row, column, want_row, want_column;
  } cases[] = {{2, 1, 2, 1}, {30, 80, 30, 80}, {0, 0, 1, 1}, {31, 81, 30, 80}, {-5, 200, 1, 80}};
  for (const auto& c : cases) {
    screen.LocateCursor(c.row, c.column);
    EXPECT_EQ(screen.CursorRow(), c.want_row);
    EXPECT_EQ(screen.CursorColumn(), c.want_column);
  }
}

TEST_F(ScreenTest, CharacterCellHidesTheDotsUnderIt) {
  UseProgramWindow();
  // Fill cell (2, 3) and the pixel right of it with dots.
  for (int y = 16; y < 32; ++y)
    for (int x = 16; x <= 24; ++x) screen.DrawCircle(WindowX(x), WindowY(y), 0, 9);
  // Cell (2, 3) covers pixel rows 16 to 31 and columns 16 to 23. The character fills all of it,
  // background included, so the dots between its strokes vanish as well.
  screen.DrawCharAt(2, 3, 'A');
  const uint8_t* glyph = GlyphRows('A');
  // The high bit of a glyph row is its leftmost pixel.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(screen.PixelAt(16 + x, 16 + y), (glyph[y] & (0x80 >> x)) ? 15 : 0) << x << "," << y;
  // Column 24 belongs to the next cell, so its dots must survive.
  for (int y = 16; y < 32; ++y) EXPECT_EQ(screen.PixelAt(24, y), 9);
  EXPECT_EQ(RowText(screen, 2), "  A");
}

TEST_F(ScreenTest, XorCellInvertsTheWholeOrLowerHalf) {
  UseProgramWindow();
  screen.DrawCharAt(1, 1, 'M');
  // The dot's 9 must turn into 9 ^ 15 = 6, which shows that each pixel is inverted from its own
  // attribute, not just swapped between 0 and 15.
  screen.DrawCircle(WindowX(3), WindowY(0), 0, 9);  // a dot in the upper half
  std::vector<uint8_t> before(8 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) before[y * 8 + x] = screen.PixelAt(x, y);
  for (bool lower : {false, true}) {
    SCOPED_TRACE(lower ? "lower half" : "whole cell");
    // With lower set, pixel rows 0 to 7 of the cell stay as they are and rows 8 to 15 are
    // inverted.
    screen.XorCell(1, 1, lower);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint8_t want = (!lower || y >= 8) ? before[y * 8 + x] ^ 15 : before[y * 8 + x];
        ASSERT_EQ(screen.PixelAt(x, y), want) << x << "," << y;
      }
    EXPECT_EQ(screen.PixelAt(8, 0), 0);  // the next cell is untouched
    // A second call with the same arguments restores the cell exactly. The next pass depends on
    // that, since the snapshot is taken just once, before the loop.
    screen.XorCell(1, 1, lower);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(screen.PixelAt(x, y), before[y * 8 + x]);
  }
}

}  // namespace
}  // namespace spiral
