// The screen services: graphics mode, coordinate window, circles, palette
// and text, all drawn into an attribute buffer that the backend shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "services/circles.h"
#include "services/rounding.h"

namespace spiral {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 30;
inline constexpr int kScrollRows = 29;  // rows 1..29 scroll; row 30 does not
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr uint8_t kTextForeground = 15;
inline constexpr uint8_t kTextBackground = 0;

// The palette the graphics mode starts with.
extern const Palette kDefaultPalette;

class Screen {
 public:
  explicit Screen(Backend& display);

  // Switches the display to 640 x 480 with 16 attributes, clears it, loads
  // the default palette, homes the cursor and removes any window. Returns
  // false, with the reason in *why, if the display cannot provide the mode.
  // Does nothing if the mode is already active.
  bool EnterGraphicsMode(std::string* why = nullptr);
  // Returns the display to what it showed before EnterGraphicsMode.
  void LeaveGraphicsMode();
  // As LeaveGraphicsMode, when the process ends right after.
  void LeaveGraphicsModeAtEnd();
  bool InGraphicsMode() const { return graphics_; }

  void SetWindow(float x1, float y1, float x2, float y2, bool upwards);
  void ClearScreen();
  // The circle functions inline on the frame loop's path take `Unit` as
  // services/rounding.h says.
  template <class Unit = void>
  [[gnu::always_inline]] void DrawCircle(float wx, float wy, float radius, int16_t attribute) {
    DrawDot<Unit>(wx, wy, radius, attribute);
  }
  // DrawCircle, saying where the circle went: the offset of its centre in
  // Pixels() when it was stored whole by the direct stores, else -1. While
  // MappingEpoch() stays the same, StampDot at that offset with the same
  // radius stores the same pixels as drawing the same circle again would.
  // A caller that knows the radius to be a whole number of 0 or more says
  // so with whole_radius, which spares the test of it.
  template <class Unit = void>
  [[gnu::always_inline]] int32_t DrawDot(float wx, float wy, float radius, int16_t attribute,
                                         bool whole_radius = false) {
    // The dots of the animation: a one-unit-per-pixel window with whole
    // bounds, a radius of 0 to 4 and a circle wholly on the screen, where
    // the mapping is a shift (see pixel_window_) and the pixels need no
    // clipping. Everything else takes the general path, which gives the
    // same pixels.
    if (pixel_window_) {
      const double ax = static_cast<double>(wx) + column_shift_;
      const double ay = row_shift_ - static_cast<double>(wy);
      const bool small = whole_radius ? radius <= circles::kStampedRadius
                                      : radius >= 0 && radius <= circles::kStampedRadius &&
                                            __builtin_floorf(radius) == radius;
      if (small) {
        // A centre beyond an int's range (or a NaN) comes out as the
        // smallest int, which the test below turns away.
        const int r = static_cast<int>(radius);
        const int cx = RoundToInt32OrMin<Unit>(ax);
        const int cy = RoundToInt32OrMin<Unit>(ay);
        if (cx >= r && cx <= kLastColumn - r && cy >= r && cy <= kLastRow - r) {
          const int32_t at = cy * kScreenWidth + cx;
          circles::Stamp<Unit>(pixels_ + at, r, static_cast<uint8_t>(attribute & 0x0F));
          return at;
        }
      }
    }
    DrawCircleGeneral(wx, wy, radius, attribute);
    return -1;
  }
  // The direct stores of a circle of radius r (0 to 4) centred at an offset
  // DrawDot returned.
  template <class Unit = void>
  [[gnu::always_inline]] void StampDot(int32_t at, int r, uint8_t attribute) {
    circles::Stamp<Unit>(pixels_ + at, r, attribute);
  }
  // Changes whenever the mapping from window coordinates to pixels may have
  // changed: the graphics mode entered or left, a window set.
  template <class Unit = void>
  uint32_t MappingEpoch() const {
    return mapping_epoch_;
  }
  void SetPaletteEntry(int16_t attribute, int32_t colour);

  // Text. Rows 1..30 and columns 1..80, counted from 1.
  void LocateCursor(int row, int column);
  void PrintText(std::string_view text);
  void PrintPicture(float value);  // through the picture "#####.##"
  void EndLine();

  int CursorRow() const { return row_; }
  // 81 once a character has gone into column 80: the next one wraps.
  int CursorColumn() const { return column_; }

  // Building blocks of the text output, also used by the line editor.
  // Draws one character into the cell at (row, column): glyph pixels in the
  // foreground attribute, the rest of the cell in the background.
  void DrawCharAt(int row, int column, char ch);
  // Inverts the cell by exclusive-or with attribute 15: all 16 pixel rows,
  // or only the lower 8 if lower_half.
  void XorCell(int row, int column, bool lower_half);
  // Moves text rows 2..29 up to rows 1..28 and clears row 29.
  void ScrollUp();

  // The attribute buffer, row by row from the top left.
  const uint8_t* Pixels() const { return pixels_; }
  uint8_t PixelAt(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
  const Palette& CurrentPalette() const { return palette_; }
  FrameView View() const { return FrameView{pixels_, &palette_}; }

 private:
  void DrawCircleGeneral(float wx, float wy, float radius, int16_t attribute);
  void SetPixel(int x, int y, uint8_t attribute) {
    if (static_cast<unsigned>(x) < kScreenWidth && static_cast<unsigned>(y) < kScreenHeight)
      pixels_[y * kScreenWidth + x] = attribute;
  }

  Backend& display_;
  bool graphics_ = false;
  // A plain array: the frame loop's copies of the circle stores reach it
  // without a library member function.
  uint8_t pixels_[kScreenWidth * kScreenHeight] = {};
  Palette palette_ = {};
  // Window: pixel column = round((wx - wx1_) * 639 / (wx2_ - wx1_)), and so on.
  bool window_set_ = false;
  bool unit_window_ = false;  // one window unit per pixel, y upwards
  // A unit window whose x1 and y2 are whole numbers of at most 2^20: a
  // window point maps to column round(wx + column_shift_) and row
  // round(row_shift_ - wy). The general mapping scales wx - x1 by 639 / 639,
  // which moves it by at most an ulp; wx - x1 of a single wx and a whole x1
  // is exact and either exactly a half-integer (which the scaling keeps) or
  // at least 2^-25 from one, so the rounding comes out the same. Likewise
  // for the rows.
  bool pixel_window_ = false;
  double column_shift_ = 0, row_shift_ = 0;
  bool upwards_ = true;
  float wx1_ = 0, wy1_ = 0, wx2_ = 639, wy2_ = 479;
  int row_ = 1, column_ = 1;
  uint32_t mapping_epoch_ = 0;
};

}  // namespace spiral
