/*
 * Joins the services to one platform and turns requests to end into a thrown ProgramEnd. The
 * constructor hands out callbacks into this object, then starts the clock. A request to end only
 * records itself and wakes the backend; EndAsRequested, called later through the quit hooks, does
 * the throwing.
 */
#include "services/runtime.h"

#include <cstdio>
#include <string>

namespace spiral {

Runtime::Runtime(Platform& platform)
    : screen(platform.backend()),
      keyboard(events, platform.backend()),
      program(screen, keyboard, events, platform.backend()),
      input(screen, keyboard, platform.backend(), program),
      clock_(platform.clock()),
      backend_(platform.backend()) {
  Events::Hooks hooks;
  hooks.service_host = [this] { backend_.Service(); };
  hooks.hold_pause = [this] { keyboard.HoldWhilePaused(); };
  hooks.quit = [this] { EndAsRequested(); };
  hooks.fatal_illegal_call = [this] { program.IllegalFunctionCall(); };
  events.SetHooks(std::move(hooks));
  keyboard.SetOnQuit([this] { EndAsRequested(); });

  BackendLinks links;
  links.keys = &keyboard;
  links.attention = [this] { events.Raise(kActivityHost); };
  links.request_quit = [this] { RequestQuit(); };
  links.fail = [this](const std::string& message) { RequestFailure(message); };
  links.frame = screen.View();
  platform.Bind(links);
  // Started last, so that the first tick finds the hooks and links in place.
  clock_.Start([this] { events.OnTick(); });
}

Runtime::~Runtime() {
  // The tick callback uses events, so the clock stops before the members are destroyed.
  clock_.Stop();
  screen.LeaveGraphicsMode();
}

void Runtime::EnterGraphicsMode() {
  std::string why;
  if (screen.EnterGraphicsMode(&why)) return;
  // Asked to end while the display was opening (a signal): end as asked.
  if (events.QuitRequested()) EndAsRequested();
  if (!why.empty()) std::fprintf(stderr, "spiral: no display: %s\n", why.c_str());
  program.IllegalFunctionCall();
}

void Runtime::RequestQuit() {
  events.RequestQuit();
  backend_.Wake();
}

void Runtime::RequestFailure(const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(failure_mutex_);
    // The first message wins, and it is stored before RequestQuit so that EndAsRequested finds it.
    if (failure_.empty()) failure_ = message;
  }
  RequestQuit();
}

void Runtime::EndAsRequested() {
  std::string failure;
  {
    std::lock_guard<std::mutex> lock(failure_mutex_);
    failure = failure_;
  }
  // EndProgram throws, so the line below runs only with a failure message.
  if (failure.empty()) program.EndProgram();
  program.EndAfterFailure(failure);
}

}  // namespace spiral
