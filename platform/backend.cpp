#include "platform/backend.h"

#include <unistd.h>

namespace spiral {

bool Backend::Redirected() {
  return !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
}

}  // namespace spiral
