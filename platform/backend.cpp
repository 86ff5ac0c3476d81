/*
 * Backend defaults: display keys do nothing, and one non-terminal stream counts as redirected.
 */
#include "platform/backend.h"

#include <unistd.h>

namespace spiral {

void Backend::PressDisplayKey(Key) {}

bool Backend::Redirected() {
  return !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
}

}  // namespace spiral
