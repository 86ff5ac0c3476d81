/*
 * Saves a frame of palette-indexed pixels as a 4-bit palette PNG and finds unused numbered names
 * for such files. WriteScreenshot packs the pixels and converts the palette before it opens the
 * file, then passes WritePng bare pointers into storage it still owns. A libpng error jumps back
 * into WritePng, which frees the libpng structs and returns false, with the text left in the
 * string it was given. WriteScreenshot closes the file in either case and removes it after a
 * failure.
 */
#include "platform/screenshot.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace spiral {
namespace {

// libpng reports errors through a callback that must not return; the
// message is kept and control goes back to the setjmp in WritePng.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Writes the packed rows. Only plain data lives in this frame, so the
// longjmp of an error skips no destructor.
bool WritePng(FILE* file, const png_color* plte, png_bytep* rows, std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Gives 0 on the direct call and 1 when OnPngError jumps back here. Reassigning png or info
  // after this line would leave their values indeterminate in the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, plte, kPaletteSize);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteScreenshot(const std::string& path, const FrameView& frame, std::string* error) {
  std::string message;
  // Two attributes per byte, the left pixel in the high nibble.
  constexpr int kRowBytes = kScreenWidth / 2;
  std::vector<png_byte> packed(static_cast<size_t>(kRowBytes) * kScreenHeight);
  std::vector<png_bytep> rows(kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* src = frame.pixels + y * kScreenWidth;
    png_bytep dst = packed.data() + static_cast<size_t>(y) * kRowBytes;
    // Pixel values 0x0A and 0x03 become the byte 0xA3; the masks keep a larger value from spilling
    // into its neighbour.
    for (int x = 0; x < kRowBytes; ++x)
      dst[x] = static_cast<png_byte>(((src[2 * x] & 0x0F) << 4) | (src[2 * x + 1] & 0x0F));
    rows[y] = dst;
  }
  png_color plte[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb6& c = (*frame.palette)[i];
    plte[i] = png_color{Expand6(c.r), Expand6(c.g), Expand6(c.b)};
  }

  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = WritePng(file, plte, rows.data(), &message);
  // Buffered bytes may be written out only here, so a full disk can show up as a failed close
  // after WritePng succeeded.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    if (error) {
      *error = "cannot write " + path;
      if (!message.empty()) *error += ": " + message;
    }
    return false;
  }
  return true;
}

std::string NextNumberedName(const std::string& dir, const std::string& extension) {
  for (int n = 1; n <= 9999; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", n);
    std::string name = "spiral-" + std::string(number) + "." + extension;
    std::string path = dir.empty() ? name : dir + "/" + name;
    struct stat st;
    // lstat does not follow links, so a dangling symlink also counts as a taken name.
    if (lstat(path.c_str(), &st) != 0) return path;
  }
  // All 9999 names are taken.
  return {};
}

}  // namespace spiral
