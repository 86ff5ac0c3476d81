// Screenshots: the attribute buffer as an indexed PNG with the live palette,
// and the numbered names of the files a key press saves.
#pragma once

#include <string>

#include "platform/frame/frame.h"
#include "platform/frame/output_file.h"

namespace spiral {

// Writes an indexed PNG (colour type 3) whose pixel values are the
// attributes and whose PLTE holds the palette, each 6-bit component v as
// round(v * 255 / 63). A file is replaced whole or not at all
// (OutputTarget); a device or a FIFO is written in place, and a FIFO
// nobody reads fails at once. Returns false and sets *error on failure.
bool WriteScreenshot(const std::string& path, const FrameView& frame, std::string* error);

// F12: saves the frame as the next numbered screenshot in the current
// folder (spiral-0001.png, ...), under a number no other program has
// taken, and says so on standard error, as it says what went wrong. Returns the file's name, empty
// if none was saved.
std::string SaveNumberedScreenshot(const FrameView& frame);

}  // namespace spiral
