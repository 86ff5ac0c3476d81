// Screenshots: the attribute buffer as an indexed PNG with the live palette,
// and the numbered names of the files a key press saves.
#pragma once

#include <string>

#include "platform/frame/frame.h"

namespace spiral {

// Writes an indexed PNG (colour type 3) whose pixel values are the
// attributes and whose PLTE holds the palette, each 6-bit component v as
// round(v * 255 / 63). Returns false and sets *error on failure.
bool WriteScreenshot(const std::string& path, const FrameView& frame, std::string* error);

// The first of dir/spiral-0001.EXT, dir/spiral-0002.EXT, ... that does not
// exist yet (dir empty: the current folder); empty if all 9999 are taken.
std::string NextNumberedName(const std::string& dir, const std::string& extension);

// F12: saves the frame as the next numbered screenshot in the current
// folder (spiral-0001.png, ...) and says so on standard error, as it says
// what went wrong. Returns the file's name, empty if none was saved.
std::string SaveNumberedScreenshot(const FrameView& frame);

}  // namespace spiral
