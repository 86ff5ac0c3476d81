// Helpers of the tests beyond the fakes: text rows read back from the
// screen, PNG files read back, and runs of the built program.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/screen.h"
#include "tests/support/fakes.h"

// SPIRAL_SANITIZED is defined in a build under AddressSanitizer or
// ThreadSanitizer. GCC names a sanitizer build by a macro, clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SPIRAL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SPIRAL_SANITIZED 1
#endif

namespace spiral::testing {

// The characters shown in a text row, read back by matching each cell
// against the font (blank cells read as ' ', unknown cells as '?').
std::string RowText(const Screen& screen, int row);
std::string RowText(const uint8_t* pixels, int row);  // a 640 x 480 attribute buffer

// An indexed PNG read back.
struct IndexedImage {
  int width = 0, height = 0;
  int color_type = -1, bit_depth = 0;
  std::vector<uint8_t> pixels;               // one value per pixel
  std::vector<std::array<uint8_t, 3>> plte;  // the PLTE entries
};
bool ReadPng(const std::string& path, IndexedImage* out, std::string* error);

// Runs the spiral program with args, standard input from /dev/null, and
// returns its exit status (-1 if it did not exit normally) and what it wrote
// to standard error. Kills it after timeout_s.
struct RunResult {
  int status = -1;
  std::string err;
};
RunResult RunSpiral(const std::vector<std::string>& args, int timeout_s = 60);
// The same with in_child run in the child just before the program starts,
// to change its standard streams or its folder (POSIX systems only, as
// StartSpiral).
RunResult RunSpiralWith(const std::vector<std::string>& args, const std::function<void()>& in_child,
                        int timeout_s = 60);

// Starts the spiral program with args in the background, standard input
// from /dev/null and the other streams inherited, for a test that signals
// it; returns its process id. SIGALRM ends it after timeout_s.
pid_t StartSpiral(const std::vector<std::string>& args, int timeout_s = 60);

// A fresh temporary file name ending in suffix.
std::string TempPath(const std::string& suffix);

}  // namespace spiral::testing
