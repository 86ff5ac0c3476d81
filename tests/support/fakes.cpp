/*
 * Feeds key presses into the keyboard of a Rig's runtime and puts its screen into graphics mode
 * with a fixed window.
 */
#include "tests/support/fakes.h"

namespace spiral::testing {

void Rig::Type(const std::vector<KeyPress>& keys, bool then_end) {
  for (const KeyPress& k : keys) rt.keyboard.OnKeyPress(k);
  if (then_end) rt.keyboard.SetInputEnded();
}

void Rig::TypeText(std::string_view text, bool then_end) {
  std::vector<KeyPress> keys;
  // Each character is mapped on its own, so "\r\n" gives two Enter presses.
  for (char c : text) keys.push_back(c == '\r' || c == '\n' ? Special(Key::kEnter) : Char(c));
  Type(keys, then_end);
}

void Rig::EnterProgramScreen() {
  rt.EnterGraphicsMode();
  rt.screen.SetWindow(-320, -240, 319, 239, true);
}

}  // namespace spiral::testing
