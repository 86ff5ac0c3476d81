// spiral: asks how many points to show, then animates them as a winding
// three-dimensional spiral until F10 is pressed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/spiral.h"
#include "platform/backend_factory.h"
#include "platform/native/process_exit.h"
#include "platform/script/key_script.h"
#include "services/runtime.h"
#if SPIRAL_WITH_WEB
#include "platform/timing/pumped_clock.h"
#include "platform/web/web_backend.h"
#else
#include "platform/frame/recording.h"
#include "platform/frame/screenshot.h"
#include "platform/native/signals.h"
#include "platform/timing/thread_clock.h"
#endif

namespace spiral {
namespace {

// Keys from a script, if any, typed into sink. A backend without keys of
// its own has no other source, so once the script is done no key can come.
std::unique_ptr<KeyScriptPlayer> PlayKeys(const Options& options, Backend& backend, Runtime& rt,
                                          KeySink& sink) {
  const bool own_keys = backend.HasKeys();
  std::unique_ptr<KeyScriptPlayer> player;
  if (options.keys) {
    player = std::make_unique<KeyScriptPlayer>(*options.keys, sink, [&rt, own_keys] {
      if (!own_keys) rt.keyboard.SetInputEnded();
    });
    rt.keyboard.SetOnFirstWait([p = player.get()] { p->Start(); });
  } else if (!own_keys) {
    rt.keyboard.SetInputEnded();
  }
  return player;
}

// Writes text to standard output; false if any of it could not be written.
bool WriteOut(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0;
  return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

#if SPIRAL_WITH_WEB

// The program in a web page: keys from the page and from the address's
// script, the frame cap from the page's control, and the end shown on the
// page. A page has no signals, files or recordings.
int RunInPage(const Options& options) {
  const std::unique_ptr<Backend> backend =
      MakeBackend(BackendConfig{options.headless, options.scale, options.fullscreen});
  PumpedClock clock;
  Runtime rt(*backend, clock);
  ScriptKeySink script_keys(*backend, rt.keyboard);
  std::unique_ptr<KeyScriptPlayer> player = PlayKeys(options, *backend, rt, script_keys);

  ProgramEnd end;
  std::unique_ptr<Spiral> app;
  try {
    SpiralOptions spiral_options{options.frames, options.fps};
    spiral_options.frame_done = [&rt] { rt.FrameDone(); };
    app = std::make_unique<Spiral>(rt, std::move(spiral_options));
    SetPageFrameSource([a = app.get()] { return a->frames_begun(); });
    SetPageFrameCapSink([a = app.get()](double fps) { a->SetMaxFps(fps); });
    app->Run();
  } catch (const ProgramEnd& e) {
    end = e;
  }
  player.reset();
  rt.screen.LeaveGraphicsMode();
  if (!end.message.empty()) std::fprintf(stderr, "spiral: %s\n", end.message.c_str());
  // A frame limit ends between frames; anything else ends inside the frame
  // under way, which is not done.
  int64_t frames_done = app ? app->frames_begun() : 0;
  if (frames_done > 0 && !(options.frames && frames_done == *options.frames)) --frames_done;
  SetPageFrameSource(nullptr);
  SetPageFrameCapSink(nullptr);
  ReportPageEnd(end.status, frames_done);
  return end.status;
}

#else

// Descriptors 0 to 2 that are closed are opened on /dev/null, so that no
// file or connection the program opens later takes one of their numbers and
// receives what is meant for standard error.
void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

int Run(const Options& options, Recording& recording) {
  const std::unique_ptr<Backend> backend =
      MakeBackend(BackendConfig{options.headless, options.scale, options.fullscreen});
  ThreadClock clock;
  Runtime rt(*backend, clock, [&recording] { recording.RequestToggle(); });

  ScriptKeySink script_keys(*backend, rt.keyboard);
  std::unique_ptr<KeyScriptPlayer> player = PlayKeys(options, *backend, rt, script_keys);
  SignalWatcher signals([&rt] { rt.RequestQuit(); });

  ProgramEnd end;
  try {
    Spiral* spiral = nullptr;
    SpiralOptions spiral_options{options.frames, recording.Cap()};
    spiral_options.frame_done = [&] {
      recording.OnFrame(rt.screen.View());
      spiral->SetMaxFps(recording.Cap());
    };
    auto app = std::make_unique<Spiral>(rt, std::move(spiral_options));
    spiral = app.get();
    app->Run();
  } catch (const ProgramEnd& e) {
    end = e;
  } catch (const std::exception& e) {
    // Out of memory or threads (a memory limit): a fatal error of its own.
    end = ProgramEnd{kExitFatal, std::string("cannot go on: ") + e.what()};
  }
  player.reset();
  std::string screenshot_error;
  if (!options.screenshot.empty() &&
      !WriteScreenshot(options.screenshot, rt.screen.View(), &screenshot_error)) {
    if (end.status == kExitNormal) end.status = kExitFatal;
  }
  // Messages go out once the display is closed, after anything the
  // window's libraries said.
  rt.screen.LeaveGraphicsModeAtEnd();
  recording.Finish();
  if (!screenshot_error.empty()) std::fprintf(stderr, "spiral: %s\n", screenshot_error.c_str());
  if (!end.message.empty()) std::fprintf(stderr, "spiral: %s\n", end.message.c_str());
  return end.status;
}

#endif

}  // namespace
}  // namespace spiral

int main(int argc, char** argv) {
  using namespace spiral;
#if !SPIRAL_WITH_WEB
  SignalWatcher::BlockTerminationSignals();
#endif
  std::string error;
  const std::optional<Options> options =
      ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) {
    std::fprintf(stderr, "spiral: %s\n%s", error.c_str(), Usage().c_str());
#if SPIRAL_WITH_WEB
    ReportPageEnd(kExitUsage, 0);
#endif
    return kExitUsage;
  }
  // What cannot be written (a full disk, a closed pipe) is a failure.
  if (options->help) return WriteOut(Usage()) ? kExitNormal : kExitFatal;
  if (options->version)
    return WriteOut(std::string("spiral ") + SPIRAL_VERSION + "\n") ? kExitNormal : kExitFatal;
#if SPIRAL_WITH_WEB
  return RunInPage(*options);
#else
  OpenClosedStandardStreams();
  int status = kExitFatal;
  {
    // A recording's file is created before anything starts.
    Recording recording(options->fps, [] { return NextNumberedName("", "gif"); });
    if (!options->record.empty() && !recording.Open(options->record, &error)) {
      std::fprintf(stderr, "spiral: --record: %s\n", error.c_str());
      return kExitUsage;
    }
    try {
      status = Run(*options, recording);
    } catch (const std::exception& e) {
      // A thread or the memory for the start could not be had.
      std::fprintf(stderr, "spiral: cannot go on: %s\n", e.what());
    }
  }
  // A thread stuck on a frozen display is not waited for.
  ExitProcess(status);
#endif
}
