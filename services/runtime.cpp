#include "services/runtime.h"

namespace spiral {

Runtime::Runtime(Display& display, TickClock& clock, Host& host)
    : screen(display),
      keyboard(events, host),
      program(screen, keyboard, events, host),
      input(screen, keyboard, host, program),
      clock_(clock),
      host_(host) {
  Events::Hooks hooks;
  hooks.service_host = [this] { host_.Service(); };
  hooks.hold_pause = [this] { keyboard.HoldWhilePaused(); };
  hooks.quit = [this] { program.EndProgram(); };
  hooks.fatal_illegal_call = [this] { program.FatalError("Illegal function call"); };
  events.SetHooks(std::move(hooks));
  keyboard.SetOnQuit([this] { program.EndProgram(); });

  HostLinks links;
  links.keys = &keyboard;
  links.raise = [this](uint32_t bits) { events.Raise(bits); };
  links.request_quit = [this] {
    events.RequestQuit();
    host_.Wake();
  };
  links.frame = screen.View();
  host_.Bind(links);
  clock_.Start([this] { events.OnTick(); });
}

Runtime::~Runtime() {
  clock_.Stop();
  screen.LeaveGraphicsMode();
}

void Runtime::EnterGraphicsMode() {
  if (!screen.EnterGraphicsMode()) program.FatalError("Illegal function call");
}

}  // namespace spiral
