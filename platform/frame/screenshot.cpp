#include "platform/frame/screenshot.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/files.h"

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

// The folder of path and its last part, for a temporary file beside it.
void SplitPath(const std::string& path, std::string* dir, std::string* base) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    *dir = ".";
    *base = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *base = path.substr(slash + 1);
  }
}

// Creates a new file beside target, named after it, that nobody else has:
// the file the screenshot is written to before it takes the target's name.
// Created 0666 less the umask, as a plain fopen would; an existing target
// keeps its permissions.
FILE* CreateTemporary(const std::string& target, const PathKind* existing, std::string* temp) {
  static std::atomic<unsigned> counter{0};
  std::string dir, base;
  SplitPath(target, &dir, &base);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp =
        dir + "/." + base + ".tmp-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++);
    const int fd = CreateNewFile(*temp, existing ? &existing->mode : nullptr);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    FILE* file = StreamOn(fd);
    if (!file) {
      const int saved = errno;
      CloseFd(fd);
      RemovePath(*temp);
      errno = saved;
    }
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

}  // namespace

bool WriteScreenshot(const std::string& path, const FrameView& frame, std::string* error) {
  std::string why;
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

  // A regular file (or none yet) is replaced whole: the PNG is written to a
  // temporary file beside it that takes its name only once complete, so a
  // failure or a signal never leaves a partial file under the name, and
  // never removes what was there. A symbolic link keeps pointing where it
  // did: its target is replaced. Anything else (a device, a FIFO) is
  // written in place.
  std::string target = path;
  const PathKind kind = InspectPath(path);
  if (kind.exists && kind.regular && kind.link) target = ResolvedPath(path);
  const bool dangling = !kind.exists && kind.link;
  const bool in_place = (kind.exists && !kind.regular) || dangling;
  std::string temp;
  FILE* file = nullptr;
  if (!in_place) {
    file = CreateTemporary(target, kind.exists ? &kind : nullptr, &temp);
    if (!file) temp.clear();
  }
  // Where no file can be made beside the target (a folder that is not
  // ours), it is written in place as a plain open would.
  if (!file) file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!WriteAndClose(file, plte, rows.data(), &why)) {
    if (!temp.empty()) RemovePath(temp);
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  }
  if (!temp.empty() && !MoveOver(temp, target)) {
    const int saved = errno;
    RemovePath(temp);
    if (error) *error = "cannot write " + path + ": " + std::strerror(saved);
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
    if (!PathTaken(path)) return path;
  }
  return {};
}

std::string SaveNumberedScreenshot(const FrameView& frame) {
  std::string path = NextNumberedName("", "png");
  std::string error;
  if (path.empty()) {
    std::fprintf(stderr, "spiral: no free screenshot name left in this folder\n");
    return "";
  }
  if (!WriteScreenshot(path, frame, &error)) {
    std::fprintf(stderr, "spiral: %s\n", error.c_str());
    return "";
  }
  std::fprintf(stderr, "spiral: saved %s\n", path.c_str());
  return path;
}

}  // namespace spiral
