#include "services/screen.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "services/font.h"
#include "services/picture.h"
#include "services/rounding.h"

namespace spiral {

const Palette kDefaultPalette = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

namespace {

using circles::kCircles;
using circles::kTableRadii;
constexpr int kRowPixels = kCellHeight * kScreenWidth;

using circles::kCoordinateLimit;

static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated in double precision");

// Rounds to the nearest integer, halves to even, and says whether the
// result is a usable pixel coordinate.
bool RoundCoordinate(double v, int* out) {
  if (!(std::fabs(v) <= kCoordinateLimit)) return false;  // also NaN
  *out = static_cast<int>(RoundHalfEven(v));
  return true;
}

// (a * scale) / span for the window mapping, without the division where
// the result is a itself (see circles::ScaleIsIdentity).
double Scale(double a, double scale, double span) {
  if (span == scale && circles::ScaleIsIdentity(a)) return a;
  return a * scale / span;
}

}  // namespace

Screen::Screen(Backend& display) : display_(display) {}

bool Screen::EnterGraphicsMode(std::string* why) {
  if (graphics_) return true;
  if (!display_.Open(why)) return false;
  graphics_ = true;
  ++mapping_epoch_;
  std::fill(std::begin(pixels_), std::end(pixels_), kTextBackground);
  palette_ = kDefaultPalette;
  row_ = 1;
  column_ = 1;
  window_set_ = false;
  unit_window_ = false;
  pixel_window_ = false;
  upwards_ = true;
  wx1_ = 0, wy1_ = 0, wx2_ = kLastColumn, wy2_ = kLastRow;
  return true;
}

void Screen::LeaveGraphicsMode() {
  display_.Close();
  graphics_ = false;
  ++mapping_epoch_;
}

void Screen::LeaveGraphicsModeAtEnd() {
  display_.CloseAtEnd();
  graphics_ = false;
  ++mapping_epoch_;
}

void Screen::SetWindow(float x1, float y1, float x2, float y2, bool upwards) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // An empty or unbounded window has no mapping; keep the one in force.
  if (!(x1 < x2) || !(y1 < y2) || !std::isfinite(x2 - x1) || !std::isfinite(y2 - y1)) return;
  wx1_ = x1, wy1_ = y1, wx2_ = x2, wy2_ = y2;
  upwards_ = upwards;
  ++mapping_epoch_;
  window_set_ = true;
  unit_window_ = upwards && static_cast<double>(x2) - x1 == kLastColumn &&
                 static_cast<double>(y2) - y1 == kLastRow;
  auto whole = [](float v) { return std::fabs(v) <= 1048576.0f && std::floor(v) == v; };
  pixel_window_ = unit_window_ && whole(x1) && whole(y2);
  column_shift_ = -static_cast<double>(x1);
  row_shift_ = y2;
}

void Screen::ClearScreen() {
  std::fill(std::begin(pixels_), std::end(pixels_), kTextBackground);
  row_ = 1;
  column_ = 1;
}

void Screen::DrawCircleGeneral(float wx, float wy, float radius, int16_t attribute) {
  // The centre and the radius in pixels, by the window mapping; the radius
  // by the horizontal scale only.
  double px, py, pr;
  if (window_set_) {
    const double w = static_cast<double>(wx2_) - wx1_;
    const double h = static_cast<double>(wy2_) - wy1_;
    px = Scale(static_cast<double>(wx) - wx1_, kLastColumn, w);
    py = Scale(upwards_ ? static_cast<double>(wy2_) - wy : static_cast<double>(wy) - wy1_, kLastRow,
               h);
    // A single times 639 is always exact, so is the quotient by 639.
    pr = w == kLastColumn ? static_cast<double>(radius)
                          : static_cast<double>(radius) * kLastColumn / w;
  } else {
    px = wx, py = wy, pr = radius;
  }
  int cx, cy, r;
  if (!RoundCoordinate(px, &cx) || !RoundCoordinate(py, &cy) || !RoundCoordinate(pr, &r)) return;

  const uint8_t a = static_cast<uint8_t>(attribute & 0x0F);  // 4 bits per pixel
  // Every pixel lies within |r| of the centre in both directions.
  const int reach = std::abs(r);
  if (cx + reach < 0 || cx - reach > kLastColumn || cy + reach < 0 || cy - reach > kLastRow) return;
  const bool inside =
      cx - reach >= 0 && cx + reach <= kLastColumn && cy - reach >= 0 && cy + reach <= kLastRow;

  if (r >= 0 && r < kTableRadii) {
    const int n = kCircles.count[r];
    if (inside) {
      uint8_t* centre = pixels_ + cy * kScreenWidth + cx;
      if (r <= circles::kStampedRadius) {
        circles::Stamp(centre, r, a);
        return;
      }
      const int32_t* offset = kCircles.offset[r];
      for (int i = 0; i < n; ++i) centre[offset[i]] = a;
    } else {
      const int8_t* dx = kCircles.dx[r];
      const int8_t* dy = kCircles.dy[r];
      for (int i = 0; i < n; ++i) SetPixel(cx + dx[i], cy + dy[i], a);
    }
    return;
  }

  // Any other radius: the midpoint rule step by step.
  if (inside) {
    uint8_t* p = pixels_ + cy * kScreenWidth + cx;
    circles::Midpoint(r, [p, a](int dx, int dy) { p[dy * kScreenWidth + dx] = a; });
  } else {
    circles::Midpoint(r, [this, cx, cy, a](int dx, int dy) { SetPixel(cx + dx, cy + dy, a); });
  }
}

void Screen::SetPaletteEntry(int16_t attribute, int32_t colour) {
  if (attribute < 0 || attribute >= kPaletteSize) return;
  const uint32_t c = static_cast<uint32_t>(colour);
  palette_[attribute] = Rgb6{static_cast<uint8_t>(c & 0x3F), static_cast<uint8_t>((c >> 8) & 0x3F),
                             static_cast<uint8_t>((c >> 16) & 0x3F)};
}

void Screen::LocateCursor(int row, int column) {
  row_ = std::clamp(row, 1, kTextRows);
  column_ = std::clamp(column, 1, kTextColumns);
}

void Screen::PrintText(std::string_view text) {
  // Text that does not fit in the rest of the row starts on a new one,
  // unless the row is still empty.
  const int room = kTextColumns - column_ + 1;
  if (static_cast<int>(text.size()) > room && column_ != 1) EndLine();
  for (char ch : text) {
    // After column 80 the cursor waits past the end of the row; the next
    // character goes to the start of the next one.
    if (column_ > kTextColumns) EndLine();
    DrawCharAt(row_, column_, ch);
    ++column_;
  }
}

void Screen::PrintPicture(float value) {
  PrintText(FormatPicture(value));
}

void Screen::EndLine() {
  column_ = 1;
  if (row_ < kScrollRows) {
    ++row_;
  } else if (row_ == kScrollRows) {
    ScrollUp();
  }
  // Row 30 lies below the scrolling region: the cursor stays on it and
  // nothing moves.
}

void Screen::DrawCharAt(int row, int column, char ch) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return;
  const uint8_t* glyph = GlyphRows(ch);
  uint8_t* p = pixels_ + (row - 1) * kRowPixels + (column - 1) * kCellWidth;
  for (int y = 0; y < kCellHeight; ++y, p += kScreenWidth) {
    const unsigned bits = glyph[y];
    for (int x = 0; x < kCellWidth; ++x)
      p[x] = (bits & (0x80u >> x)) ? kTextForeground : kTextBackground;
  }
}

void Screen::XorCell(int row, int column, bool lower_half) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return;
  const int first = lower_half ? kCellHeight / 2 : 0;
  uint8_t* p =
      pixels_ + ((row - 1) * kCellHeight + first) * kScreenWidth + (column - 1) * kCellWidth;
  for (int y = first; y < kCellHeight; ++y, p += kScreenWidth)
    for (int x = 0; x < kCellWidth; ++x) p[x] ^= 0x0F;
}

void Screen::ScrollUp() {
  uint8_t* top = pixels_;
  std::memmove(top, top + kRowPixels, static_cast<size_t>(kScrollRows - 1) * kRowPixels);
  std::memset(top + (kScrollRows - 1) * kRowPixels, kTextBackground, kRowPixels);
}

}  // namespace spiral
