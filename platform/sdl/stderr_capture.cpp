/*
 * Points the standard error descriptor at an in-memory file between Begin and End, so output
 * written straight to the descriptor is caught too.
 */
#include "platform/sdl/stderr_capture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace spiral {

void StderrCapture::Begin() {
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  capture_ = memfd_create("spiral-stderr", MFD_CLOEXEC);
  if (saved_ < 0 || capture_ < 0 || dup2(capture_, STDERR_FILENO) < 0) Release();
}

std::string StderrCapture::End() {
  std::string text;
  if (!Active()) return text;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  char buf[4096];
  ssize_t n;
  off_t at = 0;
  // Reads from offset 0 explicitly, because the writes left the shared file position at the end.
  while (text.size() < 65536 && (n = pread(capture_, buf, sizeof buf, at)) > 0) {
    text.append(buf, static_cast<size_t>(n));
    at += n;
  }
  Release();
  return text;
}

void StderrCapture::Release() {
  if (capture_ >= 0) close(capture_);
  if (saved_ >= 0) close(saved_);
  capture_ = saved_ = -1;
}

}  // namespace spiral
