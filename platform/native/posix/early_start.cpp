// Linked into the program alone: its termination signals are blocked (and
// those the caller ignored left ignored) before anything of the process
// runs that takes time, the start-up of the libraries included. A
// preinit_array entry runs after the libraries are loaded and before any
// of their initialisers, so a SIGTERM that comes while the C++ library
// starts is taken by the watcher as a request to end, not the end of the
// process.
#include "platform/native/signals.h"

namespace {

void BlockEarly(int, char**, char**) {
  spiral::SignalWatcher::BlockTerminationSignals();
}

}  // namespace

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the loader's table
__attribute__((section(".preinit_array"),
               used)) void (*const spiral_block_early)(int, char**, char**) = BlockEarly;
