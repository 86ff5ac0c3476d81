// The 8 x 16 font of the text output.
#pragma once

#include <cstdint>

namespace spiral {

// The 16 rows of the glyph of a printable ASCII character (32..126), top
// row first, the most significant bit the leftmost pixel. Other characters
// give the glyph of a blank.
const uint8_t* GlyphRows(char ch);

}  // namespace spiral
