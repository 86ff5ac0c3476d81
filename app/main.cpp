// spiral: asks how many points to show, then animates them as a winding
// three-dimensional spiral until F10 is pressed.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/report.h"
#include "app/spiral.h"
#include "platform/platform.h"
#include "platform/script/key_script_player.h"
#include "services/runtime.h"

namespace spiral {
namespace {

// Keys from a script, if any, typed into sink. A backend without keys of
// its own has no other source, so once the script is done no key can come.
std::unique_ptr<KeyScriptPlayer> PlayKeys(const Options& options, Platform& platform, Runtime& rt,
                                          KeySink& sink) {
  const bool own_keys = platform.backend().HasKeys();
  std::unique_ptr<KeyScriptPlayer> player;
  if (options.keys) {
    player = std::make_unique<KeyScriptPlayer>(platform.scheduler(), *options.keys, sink,
                                               [&rt, own_keys] {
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

// What --report says of a run that ended as `end` after frames_done frames.
RunReport ReportOf(const Spiral* app, const ProgramEnd& end, int64_t frames_done, bool frame_limit,
                   bool quit_requested) {
  RunReport report;
  if (app) {
    report.count = app->PointCount;
    report.code_level = CodeLevelName(app->code_level());
    if (app->frames_started_s() > 0)
      report.seconds = Spiral::NowSeconds() - app->frames_started_s();
    report.point_steps = frames_done * app->steps_per_frame();
  }
  report.frames = frames_done;
  report.ended = end.status == kExitKeysEnded ? "the key script ended"
                 : end.status != kExitNormal  ? "a fatal error"
                 : frame_limit                ? "the frame limit"
                 : quit_requested             ? "asked to end"
                                              : "F10";
  report.message = end.message;
  report.status = end.status;
  return report;
}

// One run of the program on the platform; returns its exit status.
int Run(const Options& options, Platform& platform) {
  std::string error;
  RunConfig config{options.headless, options.scale,  options.fullscreen,
                   options.fps,      options.record, options.screenshot};
  config.into_root = options.into == Options::Into::kRootWindow;
  config.into_window = options.into == Options::Into::kWindowId ? options.window_id : 0;
  if (!platform.Configure(config, &error)) {
    std::fprintf(stderr, "spiral: %s\n", error.c_str());
    return kExitUsage;
  }
  Runtime rt(platform);
  ScriptKeySink script_keys(platform, rt.keyboard);
  std::unique_ptr<KeyScriptPlayer> player = PlayKeys(options, platform, rt, script_keys);

  ProgramEnd end;
  std::unique_ptr<Spiral> app;
  try {
    SpiralOptions spiral_options{options.frames, options.fps};
    spiral_options.frame_done = [&platform, &rt] { platform.FrameDone(rt.screen.View()); };
    // A screensaver's window asks nothing: the count comes with the command.
    spiral_options.count = options.count;
    if (IntoForeignWindow(options) && !spiral_options.count) spiral_options.count = 400;
    const bool asks = !spiral_options.count;
    app = std::make_unique<Spiral>(rt, std::move(spiral_options));
    ProgramLinks links;
    links.request_quit = [&rt] { rt.RequestQuit(); };
    links.frames_begun = [a = app.get()] { return a->frames_begun(); };
    links.set_frame_cap = [a = app.get()](double fps) { a->SetMaxFps(fps); };
    links.point_count = [a = app.get()] { return a->PointCount; };
    platform.Attach(links);
    // Without the prompt there is no first wait for a key: a script then
    // types from the start.
    if (player && !asks) player->Start();
    app->Run();
  } catch (const ProgramEnd& e) {
    end = e;
  } catch (const std::bad_alloc&) {
    // A memory limit: a fatal error of its own.
    end = ProgramEnd{kExitFatal, "cannot go on: out of memory"};
  } catch (const std::exception& e) {
    // No thread to be had (the platform says which and why).
    end = ProgramEnd{kExitFatal, std::string("cannot go on: ") + e.what()};
  }
  player.reset();
  platform.Ending(rt.screen.View(), &end.status);
  rt.screen.LeaveGraphicsModeAtEnd();
  // A frame limit ends between frames; anything else ends inside the frame
  // under way, which is not done.
  int64_t frames_done = app ? app->frames_begun() : 0;
  const bool frame_limit = options.frames && frames_done == *options.frames;
  if (frames_done > 0 && !frame_limit) --frames_done;
  std::string report_error;
  if (!options.report.empty() &&
      !WriteReport(ReportOf(app.get(), end, frames_done, frame_limit, rt.events.QuitRequested()),
                   options.report, &report_error) &&
      end.status == kExitNormal)
    end.status = kExitFatal;
  platform.Ended(end.status, end.message, frames_done);
  if (!report_error.empty()) std::fprintf(stderr, "spiral: --report: %s\n", report_error.c_str());
  return end.status;
}

}  // namespace
}  // namespace spiral

int main(int argc, char** argv) {
  using namespace spiral;
  const std::unique_ptr<Platform> platform = MakePlatform();
  std::string error;
  const std::optional<Options> options = ParseOptions(
      std::vector<std::string>(argv + 1, argv + argc), &error, std::getenv("XSCREENSAVER_WINDOW"));
  if (!options) {
    std::fprintf(stderr, "spiral: %s\ntry 'spiral --help' for the options\n", error.c_str());
    return platform->Finish(kExitUsage);
  }
  // What cannot be written (a full disk, a closed pipe) is a failure.
  if (options->help) return platform->Finish(WriteOut(Usage()) ? kExitNormal : kExitFatal);
  if (options->version)
    return platform->Finish(WriteOut(std::string("spiral ") + SPIRAL_VERSION + "\n") ? kExitNormal
                                                                                     : kExitFatal);
  int status = kExitFatal;
  try {
    status = Run(*options, *platform);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "spiral: cannot go on: out of memory\n");
  } catch (const std::exception& e) {
    // A thread for the start could not be had.
    std::fprintf(stderr, "spiral: cannot go on: %s\n", e.what());
  }
  return platform->Finish(status);
}
