// Screenshots: the attribute buffer as an indexed PNG with the live palette.
#pragma once

#include <string>

#include "platform/display.h"

namespace spiral {

// Writes an indexed PNG (colour type 3) whose pixel values are the
// attributes and whose PLTE holds the palette, each 6-bit component v as
// round(v * 255 / 63). Returns false and sets *error on failure.
bool WriteScreenshot(const std::string& path, const FrameView& frame, std::string* error);

}  // namespace spiral
