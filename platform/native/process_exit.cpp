/*
 * Ends the process, without exit-time clean-up once a thread was noted as left running.
 */
#include "platform/native/process_exit.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace spiral {
namespace {

std::atomic<bool> left_running{false};

}  // namespace

void NoteThreadLeftRunning() {
  left_running = true;
}

bool ThreadLeftRunning() {
  return left_running;
}

void ExitProcess(int status) {
  if (!left_running) std::exit(status);
  // _exit() writes out no stdio buffers itself.
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace spiral
