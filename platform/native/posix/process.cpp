#include "platform/native/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/native/stderr_capture.h"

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

std::string ThreadFailure(const char* purpose, const std::system_error& error) {
  std::string why = std::string("no thread for ") + purpose + ": ";
  if (error.code() == std::errc::resource_unavailable_try_again) {
    // A thread's stack is mapped as the C library maps it: if a mapping of
    // that size cannot be had now, that is what failed.
    size_t stack = 0;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
      pthread_attr_getstacksize(&attr, &stack);
      pthread_attr_destroy(&attr);
    }
    void* mapped = MAP_FAILED;
    if (stack != 0)
      mapped = mmap(nullptr, stack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                    -1, 0);
    if (stack != 0 && mapped == MAP_FAILED) {
      why += "no memory for its " + std::to_string((stack + (1 << 20) - 1) >> 20) + " MB stack";
    } else {
      if (mapped != MAP_FAILED) munmap(mapped, stack);
      why += "no more threads may be started (a limit of processes)";
    }
    return why + " (" + error.code().message() + ")";
  }
  return why + error.code().message();
}

void ExitProcess(int status) {
  // A thread left running may be inside a capture of standard error: the
  // program's last lines are out before the process ends.
  StderrCapture::GiveBack();
  if (!left_running) std::exit(status);
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace spiral
