// The prompted number input and its line editor.
#pragma once

#include <string>
#include <string_view>

namespace spiral {

class Screen;
class Keyboard;
class Backend;
class Program;

class LineInput {
 public:
  static constexpr int kMaxLine = 255;

  LineInput(Screen& screen, Keyboard& keyboard, Backend& host, Program& program)
      : screen_(screen), keyboard_(keyboard), host_(host), program_(program) {}

  // Writes the prompt, "?" and a blank, reads a line and returns it as a
  // number; asks again after "Redo from start" until the line is one number.
  float InputNumber(std::string_view prompt);

  // The line editor: echoes at the cursor, edits with the keys of the
  // editor, returns the line when Enter is pressed (the cursor is left at
  // the end of the echoed text; the caller ends the line). Ctrl+C or
  // Ctrl+Break ends the program through Program::Break.
  std::string ReadLine();

 private:
  Screen& screen_;
  Keyboard& keyboard_;
  Backend& host_;
  Program& program_;
};

}  // namespace spiral
