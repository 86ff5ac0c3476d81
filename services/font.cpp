#include "services/font.h"

namespace spiral {

// Generated at build time from the console font (tools/psf2cpp.cpp): the
// glyphs of the characters 32..126.
extern const uint8_t kFontGlyphs[95][16];

const uint8_t* GlyphRows(char ch) {
  const unsigned code = static_cast<unsigned char>(ch);
  if (code < 32 || code > 126) return kFontGlyphs[0];
  return kFontGlyphs[code - 32];
}

}  // namespace spiral
