#include "services/program.h"

#include <chrono>
#include <string>

#include "platform/backend.h"
#include "services/events.h"
#include "services/keyboard.h"
#include "services/screen.h"

namespace spiral {

void Program::EndProgram() {
  events_.SetTerminating();
  throw ProgramEnd{kExitNormal, {}};
}

void Program::EndAfterFailure(std::string_view message) {
  events_.SetTerminating();
  throw ProgramEnd{kExitFatal, std::string(message)};
}

void Program::FatalError(std::string_view message) {
  Fatal(message, true);
}

void Program::IllegalFunctionCall() {
  FatalError(kIllegalFunctionCall);
}

void Program::Break() {
  Fatal("*Break*", false);
}

void Program::Fatal(std::string_view message, bool new_line_first) {
  events_.SetTerminating();
  if (screen_.InGraphicsMode()) {
    if (new_line_first) screen_.EndLine();
    screen_.PrintText(message);
    screen_.EndLine();
    if (!host_.Redirected()) {
      screen_.EndLine();
      screen_.PrintText("Hit any key to return to system");
      // A short pause, so that a key already on its way does not dismiss
      // the message unseen; the window keeps repainting meanwhile.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
      while (std::chrono::steady_clock::now() < until) host_.Wait(50);
      keyboard_.Flush();
      try {
        keyboard_.WaitKey();
      } catch (const ProgramEnd&) {
        // The window closed or no key can come: end all the same.
      }
      screen_.EndLine();
    }
  }
  // A failure must not look like success to whoever started the program.
  throw ProgramEnd{kExitFatal, std::string(message)};
}

}  // namespace spiral
