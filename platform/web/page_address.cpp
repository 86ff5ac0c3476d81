#include "platform/web/page_address.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace spiral {

std::string CountText(float count) {
  char text[32];
  if (count == 0) return "0";  // the reader never gives a negative zero
  if (std::fabs(count) < 1e9f && count == std::trunc(count)) {
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(count));
    return text;
  }
  // Nine significant digits tell every single apart.
  for (int digits = 1; digits < 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(count));
    if (std::strtof(text, nullptr) == count) return text;
  }
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(count));
  return text;
}

}  // namespace spiral
