// Ending the program, normally or after a fatal error.
#pragma once

#include <string_view>

#include "services/program_end.h"

namespace spiral {

inline constexpr char kIllegalFunctionCall[] = "Illegal function call";

class Screen;
class Keyboard;
class Events;
class Backend;

class Program {
 public:
  Program(Screen& screen, Keyboard& keyboard, Events& events, Backend& host)
      : screen_(screen), keyboard_(keyboard), events_(events), host_(host) {}

  // Stops dispatch and ends with status 0. The display is restored as the
  // ProgramEnd unwinds to main.
  [[noreturn]] void EndProgram();
  // Stops dispatch and ends with status 1 and the message, nothing shown
  // and no key awaited: what shows the screen and gives the keys is gone.
  [[noreturn]] void EndAfterFailure(std::string_view message);
  // Writes the message on a new line (and to standard error), waits for a
  // key unless input or output is redirected, and ends with status 1.
  [[noreturn]] void FatalError(std::string_view message);
  // FatalError(kIllegalFunctionCall): a service asked for what it cannot do.
  [[noreturn]] void IllegalFunctionCall();
  // The line editor's Ctrl+C or Ctrl+Break: "*Break*" right after the typed
  // text, then as FatalError.
  [[noreturn]] void Break();

 private:
  [[noreturn]] void Fatal(std::string_view message, bool new_line_first);

  Screen& screen_;
  Keyboard& keyboard_;
  Events& events_;
  Backend& host_;
};

}  // namespace spiral
