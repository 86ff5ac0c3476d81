// The page's address (web/page.js): how it writes the count the animation
// runs with, so that a link to the page, ?count=..., types a line that the
// prompt reads back as the same single.
#pragma once

#include <string>

namespace spiral {

// The shortest text that the C library's strtof reads back as exactly
// `count`, which is how the prompt's number reader rounds: a whole number
// below a billion without a point or an exponent ("400", "-3"), anything
// else in the fewest significant digits ("7.5", "0.1", "1e-30").
std::string CountText(float count);

}  // namespace spiral
