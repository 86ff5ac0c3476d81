// spiral: asks how many points to show, then animates them as a winding
// three-dimensional spiral until F10 is pressed.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/spiral.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "platform/signals.h"
#include "platform/thread_clock.h"
#include "services/runtime.h"
#include "services/screenshot.h"
#ifdef SPIRAL_WITH_SDL
#include "platform/sdl_backend.h"
#endif

namespace spiral {
namespace {

// A backend is both the display and the host of the services.
struct Backend {
  std::unique_ptr<HeadlessBackend> headless;
#ifdef SPIRAL_WITH_SDL
  std::unique_ptr<SdlBackend> sdl;
#endif
  Display* display = nullptr;
  Host* host = nullptr;
};

Backend MakeBackend([[maybe_unused]] const Options& options) {
  Backend b;
#ifdef SPIRAL_WITH_SDL
  if (!options.headless) {
    b.sdl = std::make_unique<SdlBackend>(SdlConfig{options.scale, options.fullscreen});
    b.display = b.sdl.get();
    b.host = b.sdl.get();
    return b;
  }
#endif
  b.headless = std::make_unique<HeadlessBackend>();
  b.display = b.headless.get();
  b.host = b.headless.get();
  return b;
}

int Run(const Options& options) {
  Backend backend = MakeBackend(options);
  ThreadClock clock;
  Runtime rt(*backend.display, clock, *backend.host);

  // Keys from a script, if any. Without a window it is the only source, so
  // once it is done no key can come.
  std::unique_ptr<KeyScriptPlayer> player;
  if (options.keys) {
    player = std::make_unique<KeyScriptPlayer>(*options.keys, rt.keyboard, [&] {
      if (options.headless) rt.keyboard.SetInputEnded();
    });
    rt.keyboard.SetOnFirstWait([p = player.get()] { p->Start(); });
  } else if (options.headless) {
    rt.keyboard.SetInputEnded();
  }
  SignalWatcher signals([&rt] {
    rt.events.RequestQuit();
    rt.host().Wake();
  });

  ProgramEnd end;
  try {
    auto app = std::make_unique<Spiral>(rt, SpiralOptions{options.frames, options.fps});
    app->Run();
  } catch (const ProgramEnd& e) {
    end = e;
  }
  player.reset();
  std::string screenshot_error;
  if (!options.screenshot.empty() &&
      !WriteScreenshot(options.screenshot, rt.screen.View(), &screenshot_error)) {
    if (end.status == kExitNormal) end.status = kExitFatal;
  }
  // Messages go out once the display is closed: the window's own thread
  // may hold standard error back while it probes the sound device.
  rt.screen.LeaveGraphicsMode();
  if (!screenshot_error.empty()) std::fprintf(stderr, "spiral: %s\n", screenshot_error.c_str());
  if (!end.message.empty()) std::fprintf(stderr, "spiral: %s\n", end.message.c_str());
  return end.status;
}

}  // namespace
}  // namespace spiral

int main(int argc, char** argv) {
  using namespace spiral;
  SignalWatcher::BlockTerminationSignals();
  std::string error;
  const std::optional<Options> options =
      ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) {
    std::fprintf(stderr, "spiral: %s\n%s", error.c_str(), Usage().c_str());
    return kExitUsage;
  }
  if (options->help) {
    std::fputs(Usage().c_str(), stdout);
    return kExitNormal;
  }
  if (options->version) {
    std::printf("spiral %s\n", SPIRAL_VERSION);
    return kExitNormal;
  }
  return Run(*options);
}
