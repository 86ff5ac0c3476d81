#include "platform/native/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace spiral {
namespace {

std::atomic<bool> left_running{false};

}  // namespace

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

void UseFineTimers() {}

void NoteThreadLeftRunning() {
  left_running = true;
}

bool ThreadLeftRunning() {
  return left_running;
}

void ExitProcess(int status) {
  if (!left_running) std::exit(status);
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace spiral
