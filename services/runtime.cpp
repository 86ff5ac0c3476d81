#include "services/runtime.h"

#include <cstdio>
#include <string>

namespace spiral {

Runtime::Runtime(Backend& backend, TickClock& clock, std::function<void()> toggle_recording)
    : screen(backend),
      keyboard(events, backend),
      program(screen, keyboard, events, backend),
      input(screen, keyboard, backend, program),
      clock_(clock),
      backend_(backend) {
  Events::Hooks hooks;
  hooks.service_host = [this] { backend_.Service(); };
  hooks.hold_pause = [this] { keyboard.HoldWhilePaused(); };
  hooks.quit = [this] { program.EndProgram(); };
  hooks.fatal_illegal_call = [this] { program.IllegalFunctionCall(); };
  events.SetHooks(std::move(hooks));
  keyboard.SetOnQuit([this] { program.EndProgram(); });

  BackendLinks links;
  links.keys = &keyboard;
  links.attention = [this] { events.Raise(kActivityHost); };
  links.request_quit = [this] { RequestQuit(); };
  links.toggle_recording = std::move(toggle_recording);
  links.frame = screen.View();
  backend_.Bind(links);
  clock_.Start([this] { events.OnTick(); });
}

Runtime::~Runtime() {
  clock_.Stop();
  screen.LeaveGraphicsMode();
}

void Runtime::EnterGraphicsMode() {
  std::string why;
  if (screen.EnterGraphicsMode(&why)) return;
  if (!why.empty()) std::fprintf(stderr, "spiral: no display: %s\n", why.c_str());
  program.IllegalFunctionCall();
}

void Runtime::RequestQuit() {
  events.RequestQuit();
  backend_.Wake();
}

}  // namespace spiral
