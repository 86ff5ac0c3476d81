#include "services/runtime.h"

#include <chrono>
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
  hooks.quit = [this] { EndAsRequested(); };
  hooks.fatal_illegal_call = [this] { program.IllegalFunctionCall(); };
  events.SetHooks(std::move(hooks));
  keyboard.SetOnQuit([this] { EndAsRequested(); });

  BackendLinks links;
  links.keys = &keyboard;
  links.attention = [this] { events.Raise(kActivityHost); };
  links.request_quit = [this] { RequestQuit(); };
  links.toggle_recording = std::move(toggle_recording);
  links.fail = [this](const std::string& message) { RequestFailure(message); };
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
  // Asked to end while the display was opening (a signal): end as asked.
  if (events.QuitRequested()) EndAsRequested();
  if (!why.empty()) std::fprintf(stderr, "spiral: no display: %s\n", why.c_str());
  program.IllegalFunctionCall();
}

#if SPIRAL_NO_THREADS
void Runtime::PollBackend() {
  events.Raise(kActivityHost);
  // Frames vary from nanoseconds (no points) to tens of microseconds: the
  // count between polls doubles or halves until polls come about once a
  // millisecond.
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  const int64_t elapsed = now - last_poll_ns_;
  last_poll_ns_ = now;
  if (elapsed < 500000 && frames_between_polls_ < (1u << 24)) {
    frames_between_polls_ *= 2;
  } else if (elapsed > 2000000 && frames_between_polls_ > 1) {
    frames_between_polls_ /= 2;
  }
  frames_to_poll_ = frames_between_polls_;
}
#endif

void Runtime::RequestQuit() {
  events.RequestQuit();
  backend_.Wake();
}

void Runtime::RequestFailure(const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(failure_mutex_);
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
  if (failure.empty()) program.EndProgram();
  program.EndAfterFailure(failure);
}

}  // namespace spiral
