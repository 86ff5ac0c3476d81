// What a desktop window shows: the attributes and the palette of one
// moment, as handed over to the window's own thread.
#pragma once

#include <array>
#include <cstdint>

#include "platform/frame/frame.h"

namespace spiral {

struct Snapshot {
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
  Palette palette{};
  FrameView View() const { return FrameView{pixels.data(), &palette}; }
};

}  // namespace spiral
