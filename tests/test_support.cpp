/*
 * Turns what the program produced back into values a test can compare. A row of screen pixels
 * becomes text by matching each cell against the font's glyphs, and a PNG file becomes one sample
 * per pixel plus its palette. Temporary file names come from the process id and a counter.
 */
#include "tests/test_support.h"

#include <png.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/files/files.h"
#include "services/font.h"

namespace spiral::testing {

std::string RowText(const Screen& screen, int row) {
  return RowText(screen.Pixels(), row);
}

std::string RowText(const uint8_t* pixels, int row) {
  std::string out;
  for (int col = 1; col <= kTextColumns; ++col) {
    // Rows and columns count from 1: row 2, column 3 starts at x0 = 2 * kCellWidth, y0 =
    // kCellHeight.
    const int x0 = (col - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
    uint8_t cell[kCellHeight];
    for (int y = 0; y < kCellHeight; ++y) {
      // The leftmost pixel goes to bit 7, to match the glyph rows: foreground at x = 0 and x = 7
      // gives 0x81. A pixel of another colour counts as background.
      uint8_t bits = 0;
      for (int x = 0; x < kCellWidth; ++x)
        if (pixels[(y0 + y) * kScreenWidth + x0 + x] == kTextForeground) bits |= 0x80 >> x;
      cell[y] = bits;
    }
    char found = '?';
    // The lowest matching code wins, so a blank cell reads as the space at 32.
    for (int c = 32; c < 127; ++c) {
      if (std::memcmp(GlyphRows(static_cast<char>(c)), cell, kCellHeight) == 0) {
        found = static_cast<char>(c);
        break;
      }
    }
    out.push_back(found);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool ReadPng(const std::string& path, IndexedImage* out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Read the header with the low-level API to learn the colour type and
  // depth, then the pixels unexpanded.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A fatal error in the libpng calls below jumps back here with a nonzero result, so this one
  // branch cleans up for them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    *error = "bad PNG " + path;
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out->width = static_cast<int>(png_get_image_width(png, info));
  out->height = static_cast<int>(png_get_image_height(png, info));
  out->color_type = png_get_color_type(png, info);
  out->bit_depth = png_get_bit_depth(png, info);
  // Gives each narrow sample its own byte. Without it a 4-bit image 640 wide has 320 bytes a row,
  // and channels below would be 0. out->bit_depth keeps the file's own depth.
  if (out->bit_depth < 8) png_set_packing(png);
  png_colorp plte = nullptr;
  int n = 0;
  out->plte.clear();
  if (png_get_PLTE(png, info, &plte, &n))
    for (int i = 0; i < n; ++i) out->plte.push_back({plte[i].red, plte[i].green, plte[i].blue});
  // Must follow png_set_packing and precede png_get_rowbytes, so that the row size is that of the
  // unpacked samples.
  png_read_update_info(png, info);
  const size_t rowbytes = png_get_rowbytes(png, info);
  std::vector<uint8_t> rows(rowbytes * out->height);
  std::vector<png_bytep> ptrs(out->height);
  for (int y = 0; y < out->height; ++y) ptrs[y] = rows.data() + y * rowbytes;
  png_read_image(png, ptrs.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  // 1 for an indexed image; 8-bit RGB gives 3, and the loop then keeps the first channel of each
  // pixel.
  const int channels = static_cast<int>(rowbytes / out->width);
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  for (int y = 0; y < out->height; ++y)
    for (int x = 0; x < out->width; ++x)
      out->pixels[y * out->width + x] = rows[y * rowbytes + x * channels];
  return true;
}

std::string TempPath(const std::string& suffix) {
  // Atomic, so calls from several threads get different names. Only a name is made, no file.
  static std::atomic<int> counter{0};
  // TMPDIR, else /tmp; on Windows TMP or TEMP.
  return (std::filesystem::temp_directory_path() /
          ("spiral-test-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++) + suffix))
      .string();
}

}  // namespace spiral::testing
