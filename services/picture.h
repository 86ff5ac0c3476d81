// Numbers written through the picture "#####.##".
#pragma once

#include <string>

namespace spiral {

// The text the picture "#####.##" makes of value: eight characters for
// values below 100000, "%" and the whole number for six to nine integer
// digits, and "%" with an exponent form beyond that.
std::string FormatPicture(float value);

}  // namespace spiral
