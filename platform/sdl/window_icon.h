// The program's icon, for the window: made at build time from a frame of the
// program's own (tools/make_icons.cpp), the same picture as the 48-pixel
// icon the desktop shows.
#pragma once

#include <cstdint>

namespace spiral {

struct IconImage {
  int width;
  int height;
  const uint8_t* rgba;  // width * height pixels, rows top down, bytes R G B A
};

IconImage WindowIcon();

}  // namespace spiral
