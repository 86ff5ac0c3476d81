#include "platform/frame/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/frame/output_file.h"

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

// Where the bytes go: the file, and the errno of the first write that
// failed (libpng's own message then says only that a write failed).
struct PngSink {
  FILE* file = nullptr;
  int write_errno = 0;
};

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, sink->file) != length) {
    sink->write_errno = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

void OnPngFlush(png_structp png) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (std::fflush(sink->file) != 0 && sink->write_errno == 0) sink->write_errno = errno;
}

// Writes the packed rows. Only plain data lives in this frame, so the
// longjmp of an error skips no destructor.
bool WritePng(PngSink* sink, const png_color* plte, png_bytep* rows, std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, plte, kPaletteSize);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Writes the PNG to an open file and closes it. On failure says why in
// *error: the system's reason where there is one.
bool WriteAndClose(FILE* file, const png_color* plte, png_bytep* rows, std::string* error) {
  PngSink sink{file, 0};
  std::string message;
  errno = 0;
  const bool written = WritePng(&sink, plte, rows, &message);
  int close_errno = 0;
  if (std::fclose(file) != 0) close_errno = errno != 0 ? errno : EIO;
  if (written && close_errno == 0 && sink.write_errno == 0) return true;
  if (sink.write_errno != 0)
    *error = std::strerror(sink.write_errno);
  else if (close_errno != 0)
    *error = std::strerror(close_errno);
  else
    *error = message.empty() ? "the PNG could not be encoded" : message;
  return false;
}

// Writes the frame's PNG into the open descriptor fd and closes it; said
// to be path's in *error.
bool WriteFrame(int fd, const std::string& path, const FrameView& frame, std::string* error) {
  // Two attributes per byte, the left pixel in the high nibble.
  constexpr int kRowBytes = kScreenWidth / 2;
  std::vector<png_byte> packed(static_cast<size_t>(kRowBytes) * kScreenHeight);
  std::vector<png_bytep> rows(kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* src = frame.pixels + y * kScreenWidth;
    png_bytep dst = packed.data() + static_cast<size_t>(y) * kRowBytes;
    for (int x = 0; x < kRowBytes; ++x)
      dst[x] = static_cast<png_byte>(((src[2 * x] & 0x0F) << 4) | (src[2 * x + 1] & 0x0F));
    rows[y] = dst;
  }
  png_color plte[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb6& c = (*frame.palette)[i];
    plte[i] = png_color{Expand6(c.r), Expand6(c.g), Expand6(c.b)};
  }
  FILE* file = StreamOn(fd);
  if (!file) {
    const int saved = errno;
    CloseFd(fd);
    if (error) *error = "cannot create " + path + ": " + std::strerror(saved);
    return false;
  }
  std::string why;
  if (!WriteAndClose(file, plte, rows.data(), &why)) {
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace

bool WriteScreenshot(const std::string& path, const FrameView& frame, std::string* error) {
  // The PNG is written to a temporary file beside the target that takes
  // its name only once complete, so that a failure or a signal never
  // leaves a partial file under the name, and never removes what was
  // there. Only what cannot be replaced (a device, a FIFO) is written in
  // place; where no temporary file can be made the screenshot fails.
  const OutputTarget target = ResolveOutput(path);
  std::string temp;
  const int fd = OpenOutput(target, &temp, error);
  if (fd < 0) return false;
  if (!WriteFrame(fd, path, frame, error)) {
    if (!temp.empty()) RemovePath(temp);
    return false;
  }
  if (!temp.empty() && !MoveOver(temp, target.target)) {
    const int saved = errno;
    RemovePath(temp);
    if (error) *error = "cannot write " + path + ": " + std::strerror(saved);
    return false;
  }
  return true;
}

std::string SaveNumberedScreenshot(const FrameView& frame) {
  // Written whole under a temporary name first, then given the first
  // numbered name free at that moment, which no other program can take
  // from under it.
  OutputTarget here;
  here.target = "spiral.png";  // any name in the current folder
  std::string temp, error;
  const int fd = CreateTemporary(here, &temp);
  if (fd < 0) {
    std::fprintf(stderr, "spiral: cannot save a screenshot in this folder: %s\n",
                 std::strerror(errno));
    return "";
  }
  if (!WriteFrame(fd, "a screenshot", frame, &error)) {
    RemovePath(temp);
    std::fprintf(stderr, "spiral: %s\n", error.c_str());
    return "";
  }
  std::string path = ClaimNumberedName(temp, "png");
  if (path.empty()) {
    if (errno == EEXIST)
      std::fprintf(stderr, "spiral: no free screenshot name left in this folder\n");
    else
      std::fprintf(stderr, "spiral: cannot save a screenshot in this folder: %s\n",
                   std::strerror(errno));
    return "";
  }
  std::fprintf(stderr, "spiral: saved %s\n", path.c_str());
  return path;
}

}  // namespace spiral
