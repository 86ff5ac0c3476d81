#include "platform/native/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// After windows.h, which it needs.
#include <timeapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace spiral {
namespace {

std::atomic<bool> left_running{false};

}  // namespace

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // -1: no descriptor; -2: one with no stream behind it (no console).
    const intptr_t handle = _get_osfhandle(fd);
    if (handle != -1 && handle != -2) continue;
    const int null = _open("NUL", _O_RDWR | _O_BINARY);
    if (null >= 0 && null != fd) {
      _dup2(null, fd);
      _close(null);
    }
  }
}

void UseFineTimers() {
  // Without it a wait may wake up to a whole scheduler period (15.6 ms by
  // default) late.
  timeBeginPeriod(1);
}

void NoteThreadLeftRunning() {
  left_running = true;
}

bool ThreadLeftRunning() {
  return left_running;
}

std::string ThreadFailure(const char* purpose, const std::system_error& error) {
  // Windows reserves a thread's stack from the address space: where no
  // more can be had, the thread fails for want of memory.
  std::string why = std::string("no thread for ") + purpose + ": ";
  if (error.code() == std::errc::resource_unavailable_try_again ||
      error.code() == std::errc::not_enough_memory)
    return why + "no memory for its stack (" + error.code().message() + ")";
  return why + error.code().message();
}

void ExitProcess(int status) {  // spiral's, not Windows' ::ExitProcess
  if (!left_running) std::exit(status);
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace spiral
