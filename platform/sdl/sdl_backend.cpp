#include "platform/sdl/sdl_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/frame/screenshot.h"
#include "platform/native/stderr_capture.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/session_bus.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_presenter.h"
#include "platform/sdl/window_sound.h"
#include "platform/sdl/x11_connection.h"
#include "platform/window/window_core.h"
#include "platform/window/window_title.h"

namespace spiral {
namespace {

constexpr uint64_t kFirstFrameWaitUs = 100000;  // black after this long without a screen
// The sound device is looked for once the program has sat idle this long
// in one wait (someone at the prompt), or at the first beep.
constexpr uint64_t kIdleBeforeSoundMs = 100;
// A window thread that waits on the display connection itself still has
// SDL pump it this often when nothing came: SDL keeps the screensaver off
// and settles focus changes from its pump.
constexpr uint64_t kPumpEveryMs = 250;

bool IsDriver(const char* driver, const char* name) {
  return driver != nullptr && strcasecmp(driver, name) == 0;
}

// The codes of our own SDL events, sent to the window thread.
enum EventCode : Sint32 {
  kCodeFrame = 1,
  kCodeBeep,
  kCodeSound,
  kCodeStop,
  kCodeF11,
  kCodeF12,
  kCodeTitle,
};

// Why no window can be shown: the display that could not be opened.
std::string NoDisplayReason() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (x && *x) return std::string("cannot open display ") + x;
  if (wayland && *wayland) return std::string("cannot open display ") + wayland;
  return "no display is set (DISPLAY is empty)";
}

// The window shows the program's own icon. SDL copies the pixels; the
// surface only borrows them for the call.
void SetIcon(SDL_Window* window) {
  const IconImage icon = WindowIcon();
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba), icon.width, icon.height,
                                         32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

// All SDL work happens on the window thread (window_core.h): SDL, the
// window, its presents (window_presenter.h), the event pump and the sound
// (window_sound.h) are created, used and destroyed there (or, at the end of
// the process, left to it).
struct SdlBackend::Impl : WindowCore {
  explicit Impl(SdlConfig c) : config(c) {}
  ~Impl() override {
    X11Connection::StopWatching(this);
    if (wake_fd >= 0) close(wake_fd);
  }

  // Main thread.
  bool Prepare(std::string* why) override;
  bool ThreadStuck() const override { return display_lost; }
  void CloseAtEnd();

  // Any thread.
  bool Send(EventCode code);
  bool Post(Message message) override;

  // Window thread.
  bool StartUp(std::string* why) override;
  void Loop() override;
  bool ShutDown() override;
  void WaitAndHandle(int timeout_ms, bool* redraw, bool* take);
  void DisplayKey(Key key, bool* redraw);
  void Handle(const SDL_Event& event, bool* redraw, bool* take);
  void HandleKey(const SDL_KeyboardEvent& key);
  void TakeFrame();
  // Sizes our window back when it is larger than it may be; whether it is
  // still larger.
  bool SizeBack();
  // The display connection broke: the program is told and the window
  // thread goes no further.
  [[noreturn]] void DisplayLost();

  // The title: "spiral", the rate display's figures, then the notes.
  using Note = Backend::Note;
  void SetRates(float frames_per_second, float points_per_second);  // any thread
  void SetNote(Note note, const std::string& text);                 // any thread
  void ShowTitle();                                                 // window thread

  const SdlConfig config;

  std::atomic<uint32_t> event_type{0};
  std::atomic<bool> left_to_end{false};  // the process's end takes the window down
  std::atomic<bool> display_lost{false};
  WindowTitle title;
  std::atomic<bool> foreign{false};  // the window is someone else's
  // Window thread: presents come at most once a refresh period.
  uint64_t present_period_us = 1000000 / 60;
  uint64_t last_present_us = 0;

  // The window thread waits on the X11 connection and on wake_fd itself
  // when `connection` is valid, and then an event sent to it also writes
  // wake_fd; otherwise it waits in SDL, which SDL_PushEvent wakes.
  X11Connection connection;  // window thread
  std::atomic<bool> waits_itself{false};
  int wake_fd = -1;           // an eventfd, made by Open
  uint64_t last_pump_ms = 0;  // window thread

  StderrCapture capture;  // window thread, while SDL starts

  // Window thread only: the presents go before the window.
  SDL_Window* window = nullptr;
  uint64_t foreign_id = 0;  // the X window someone else made that we draw into, if any
  WindowPresenter presenter;
  // The size our window opened at, and whether it is larger than it may be
  // until it is sized back: nothing is presented meanwhile.
  int opened_w = 0, opened_h = 0;
  bool oversized = false;
  WindowSound sound{[this] { return Send(kCodeSound); }, [this] { return Send(kCodeBeep); }};
};

bool SdlBackend::Impl::Prepare(std::string* why) {
  if (!LoadSdl(why)) return false;
  if (wake_fd < 0) wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  waits_itself = false;
  sound.Reset();
  return true;
}

// The process ends next, and its end closes the connection to the display,
// which has the display server take the window down at once: the window
// thread stops where it is instead of destroying the window, the renderer
// and SDL one by one (milliseconds of work and waits for the server), and
// is not waited for.
void SdlBackend::Impl::CloseAtEnd() {
  if (!Closing()) return;
  left_to_end = true;
  stop = true;
  Send(kCodeStop);
  Abandon();
}

bool SdlBackend::Impl::Send(EventCode code) {
  SDL_Event event{};
  event.type = event_type.load();
  event.user.code = code;
  if (SDL_PushEvent(&event) != 1) return false;
  if (waits_itself) {
    const uint64_t one = 1;
    // Fails only with the counter full, when the thread is woken anyway.
    static_cast<void>(write(wake_fd, &one, sizeof one));
  }
  return true;
}

bool SdlBackend::Impl::Post(Message message) {
  // In the order of Message.
  static constexpr EventCode kCodes[] = {kCodeFrame, kCodeStop, kCodeF11, kCodeF12};
  return Send(kCodes[static_cast<int>(message)]);
}

void SdlBackend::Impl::Loop() {
  bool due = false;  // something new waits to be shown
  // The program shows its first screen at once, so the window waits a
  // little for it before showing black: the first present touches every
  // page of the window's buffers, and black before the first screen
  // would do that work twice.
  uint64_t black_at_us = NowUs() + kFirstFrameWaitUs;  // 0 once anything is shown
  // The program is asked for its screen once a refresh period, when the
  // next present may be made, so that what it hands over is shown at
  // once.
  uint64_t ask_at_us = 0;
  auto until = [](uint64_t at, uint64_t now) {
    return static_cast<int>(std::min<uint64_t>((at - now + 999) / 1000, 250));
  };
  while (!stop) {
    // The timeout only bounds how long a lost stop event could go unseen,
    // or how long until the program is asked for its screen, or, with a
    // present due, until a refresh period has passed since the last one.
    const uint64_t now = NowUs();
    if (now >= ask_at_us) {
      AskForScreen();
      ask_at_us = now + present_period_us;
    }
    int timeout_ms = until(ask_at_us, now);
    if (due && !oversized) {
      const uint64_t next = last_present_us + present_period_us;
      if (now >= next) {
        TakeFrame();
        presenter.Present();
        last_present_us = NowUs();
        due = false;
        black_at_us = 0;
        ask_at_us = last_present_us + present_period_us;
        continue;
      }
      timeout_ms = std::min(timeout_ms, until(next, now));
    } else if (black_at_us != 0 && !oversized) {
      if (now >= black_at_us) {
        presenter.Present();
        last_present_us = NowUs();
        black_at_us = 0;
        continue;
      }
      timeout_ms = std::min(timeout_ms, until(black_at_us, now));
    }
    bool redraw = false, take = false;
    WaitAndHandle(timeout_ms, &redraw, &take);
    // Until the first screen or black is shown there is nothing to redraw.
    if (take || (redraw && black_at_us == 0)) due = true;
  }
}

// Waits until the display sends something, an event of ours comes or
// timeout_ms passes, and handles all that came.
void SdlBackend::Impl::WaitAndHandle(int timeout_ms, bool* redraw, bool* take) {
  SDL_Event event;
  if (!waits_itself) {
    if (!SDL_WaitEventTimeout(&event, timeout_ms)) return;
    do {
      Handle(event, redraw, take);
    } while (SDL_PollEvent(&event));
    return;
  }
  // Events that Xlib took in meanwhile (while a present waited for the
  // display, say) are in its queue, not on the connection.
  bool from_display = connection.EventsWaiting();
  if (!from_display) {
    pollfd fds[2] = {{connection.fd(), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) > 0) {
      from_display = fds[0].revents != 0;
      uint64_t count;
      if (fds[1].revents != 0) static_cast<void>(read(wake_fd, &count, sizeof count));
    }
  }
  const uint64_t now = NowMs();
  if (from_display || now - last_pump_ms >= kPumpEveryMs) {
    SDL_PumpEvents();
    last_pump_ms = now;
    // The window can be destroyed under us by another client (the
    // screensaver that made it ends, the preview closes, a tool closes
    // ours): that ends the program as the close button does.
    const uint64_t shown_in = foreign_id != 0 ? foreign_id : connection.window_id();
    if (shown_in != 0 && !connection.WindowExists(shown_in)) AskToQuit();
  }
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    Handle(event, redraw, take);
}

bool SdlBackend::Impl::StartUp(std::string* why) {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  const bool driver_chosen = requested != nullptr && *requested != '\0';
  // Termination signals are handled by the program's own watcher thread.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A 640 x 480 screen needs no graphics card: SDL's own software renderer
  // on a plain window surface starts in a fraction of the time and memory
  // that loading a GL driver takes. SDL_RENDER_DRIVER still picks another.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // The window's class (X11) or application id (Wayland) is the one the
  // desktop entry names as its StartupWMClass, so that the desktop groups
  // the window under its launcher and icon; SDL would otherwise take the
  // executable's file name. A class the user sets is kept.
  setenv("SDL_VIDEO_X11_WMCLASS", SPIRAL_WINDOW_CLASS, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", SPIRAL_WINDOW_CLASS, 0);
  // Keys are read from key-down events alone, never as composed text, so
  // Xlib's input method needs no compose table: parsing the locale's
  // (thousands of lines) is most of what opening the display costs. A
  // table the user names is kept. Not where the window may be a Wayland
  // one: the Wayland keyboard library cannot read /dev/null as a table and
  // says so.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (IsDriver(requested, "x11") || wayland == nullptr || *wayland == '\0')
    setenv("XCOMPOSEFILE", "/dev/null", 0);
  // A connection that breaks while SDL opens it ends the program its own
  // way too.
  X11Connection::WatchForLoss([](void* self) { static_cast<Impl*>(self)->DisplayLost(); }, this);
  // The video drivers that fail to find their display say so on standard
  // error too, and one line of our own says it better; what they wrote is
  // passed on only when the start fails otherwise.
  capture.Begin();
  int init;
  {
    // No fork to look for a session bus that cannot be had
    // (session_bus.h); the environment is as it was once SDL is up.
    const NoSessionBusAutolaunch no_autolaunch;
    init = SDL_Init(SDL_INIT_VIDEO);
  }
  const std::string said = capture.End();
  if (init != 0) {
    // No display to be found is said in our own words; what the drivers
    // said of it on the way (the Wayland library's complaint of a missing
    // XDG_RUNTIME_DIR, say) adds nothing. A driver asked for by name says
    // why it failed.
    if (driver_chosen) std::fputs(said.c_str(), stderr);
    *why = driver_chosen ? std::string(SDL_GetError())
                         : NoDisplayReason() + " (" + SDL_GetError() + ")";
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver_chosen && (IsDriver(driver, "offscreen") || IsDriver(driver, "dummy"))) {
    // Nothing would be seen; only a user who asks for such a driver gets it.
    *why = NoDisplayReason();
    return false;
  }
  const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) {
    *why = SDL_GetError();
    return false;
  }
  event_type = type;

  int scale = config.scale;
  if (scale <= 0) {
    SDL_Rect usable;
    scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
      scale = std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
  }
  if (config.into_root || config.into_window != 0) {
    // A window someone else made (a screensaver's, a wallpaper's, the
    // root): it keeps its size, title and icon, and shows no pointer.
    foreign_id = config.into_window != 0 ? config.into_window : X11Connection::RootWindowId();
    if (foreign_id == 0) {
      *why = NoDisplayReason() + " (no root window to draw into)";
      return false;
    }
    if (!X11Connection::WindowIdExists(foreign_id)) {
      char id[32];
      std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(foreign_id));
      *why = std::string("there is no window ") + id + " to draw into";
      return false;
    }
    // The library takes an X window's id in the place of a native handle.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    window = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(foreign_id)));
    if (window) SDL_ShowCursor(SDL_DISABLE);
    foreign = true;
  } else {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("spiral", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kScreenWidth * scale, kScreenHeight * scale, flags);
    if (window) {
      SDL_GetWindowSize(window, &opened_w, &opened_h);
      SetIcon(window);
      // The pointer is hidden over a picture that fills the screen.
      if (config.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    }
  }
  if (!window) {
    *why = SDL_GetError();
    std::fputs(said.c_str(), stderr);
    return false;
  }
  if (!presenter.Start(window, scale, why)) {
    std::fputs(said.c_str(), stderr);
    return false;
  }
  // Keys are read from key-down events alone.
  SDL_StopTextInput();
  connection = X11Connection::Of(window, sdl_get_window_wm_info);
  waits_itself = connection.Valid() && wake_fd >= 0;
  last_pump_ms = 0;

  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 &&
      mode.refresh_rate > 0) {
    interval_ms = std::max(kShortestIntervalMs, 1000 / mode.refresh_rate);
    present_period_us = 1000000 / static_cast<uint64_t>(mode.refresh_rate);
  } else {
    interval_ms = kDefaultIntervalMs;
    present_period_us = 1000000 / 60;
  }
  last_present_us = 0;
  return true;
}

void SdlBackend::Impl::DisplayLost() {
  if (!display_lost.exchange(true)) {
    // Lost while SDL started: what it said goes out.
    if (capture.Active()) std::fputs(capture.End().c_str(), stderr);
    {
      std::lock_guard<std::mutex> lock(links_mutex);
      if (links.fail) links.fail("lost the display");
    }
    EndWaits();
  }
  // Nothing more can be done with the display; the program ends without
  // waiting for this thread.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

bool SdlBackend::Impl::ShutDown() {
  if (left_to_end) return false;  // the process's end takes it all down
  // The end never waits for the sound: what it leaves running keeps what
  // of SDL it uses.
  const WindowSound::Left left = sound.ShutDown();
  presenter.Stop();
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  X11Connection::StopWatching(this);
  if (left == WindowSound::Left::kDevice)
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  else if (left == WindowSound::Left::kNothing)
    SDL_Quit();
  return true;
}

void SdlBackend::Impl::Handle(const SDL_Event& event, bool* redraw, bool* take) {
  switch (event.type) {
    case SDL_QUIT:
      AskToQuit();
      return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          AskToQuit();
          return;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          oversized = SizeBack();
          presenter.Resized();
          *redraw = true;
          return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          *redraw = true;
          return;
        default:
          return;
      }
    case SDL_KEYDOWN:
      HandleKey(event.key);
      return;
    default:
      if (event.type != event_type.load()) return;
      switch (event.user.code) {
        case kCodeFrame:
          frame_sent = false;
          *take = true;
          return;
        case kCodeBeep:
          sound.Play();
          return;
        case kCodeSound:
          sound.Look();
          return;
        case kCodeF11:
          DisplayKey(Key::kF11, redraw);
          return;
        case kCodeF12:
          DisplayKey(Key::kF12, redraw);
          return;
        case kCodeTitle:
          ShowTitle();
          return;
        default:
          return;
      }
  }
}

void SdlBackend::Impl::HandleKey(const SDL_KeyboardEvent& key) {
  KeyPressed(TranslateSdlKey(key.keysym.sym, key.keysym.mod, key.repeat != 0));
}

// What F11 and F12 do, pressed in the window or in a key script.
void SdlBackend::Impl::DisplayKey(Key key, bool* redraw) {
  if (key == Key::kF11) {
    if (foreign_id != 0) return;  // not ours to change
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                      SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    *redraw = true;
  } else if (key == Key::kF12) {
    // What the window shows is what is saved.
    const Snapshot* shown = presenter.shown();
    const std::string saved = shown ? SaveNumberedScreenshot(shown->View()) : "";
    if (!saved.empty()) SetNote(Note::kSaved, "saved " + saved);
  }
}

void SdlBackend::Impl::SetRates(float frames_per_second, float points_per_second) {
  if (title.SetRates(frames_per_second, points_per_second) && !foreign && !Send(kCodeTitle))
    title.Unsent();
}

void SdlBackend::Impl::SetNote(Note note, const std::string& text) {
  if (title.SetNote(note, text) && !foreign && !Send(kCodeTitle)) title.Unsent();
}

void SdlBackend::Impl::ShowTitle() {
  const std::string text = title.Take();
  if (foreign) return;  // not ours to name
  SDL_SetWindowTitle(window, text.c_str());
}

// Another client can make our window any size, up to 32767 pixels a side,
// and a window surface or a drawable of that size is more than the display
// connection can carry (Xlib aborts the process). A window larger than all
// the displays together, and than it opened at, is sized back to that, and
// shows the picture letterboxed.
bool SdlBackend::Impl::SizeBack() {
  if (foreign_id != 0 || window == nullptr) return false;  // not ours to size
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  int most_w = std::max(opened_w, kScreenWidth), most_h = std::max(opened_h, kScreenHeight);
  int left = 0, top = 0, right = 0, bottom = 0;  // all the displays together
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    const bool first = right == left;
    left = first ? bounds.x : std::min(left, bounds.x);
    top = first ? bounds.y : std::min(top, bounds.y);
    right = first ? bounds.x + bounds.w : std::max(right, bounds.x + bounds.w);
    bottom = first ? bounds.y + bounds.h : std::max(bottom, bounds.y + bounds.h);
  }
  most_w = std::max(most_w, right - left);
  most_h = std::max(most_h, bottom - top);
  if (w <= most_w && h <= most_h) return false;
  SDL_SetWindowSize(window, std::min(w, most_w), std::min(h, most_h));
  // SDL takes the new size at once, and the display gets the request
  // before anything drawn at it; a size SDL did not take is not drawn at.
  SDL_GetWindowSize(window, &w, &h);
  return w > most_w || h > most_h;
}

void SdlBackend::Impl::TakeFrame() {
  TakePending([this](std::unique_ptr<Snapshot>* pending) { presenter.Take(pending); });
}

SdlBackend::SdlBackend(SdlConfig config) : impl_(std::make_unique<Impl>(config)) {}

SdlBackend::~SdlBackend() {
  impl_->Close();
  // A window thread left running still uses its state.
  if (impl_->abandoned() || impl_->sound.look_left()) static_cast<void>(impl_.release());
}

bool SdlBackend::Open(std::string* why) {
  return impl_->Open(why);
}

void SdlBackend::Close() {
  impl_->Close();
}

void SdlBackend::CloseAtEnd() {
  impl_->CloseAtEnd();
}

void SdlBackend::Bind(const BackendLinks& links) {
  impl_->Bind(links);
}

void SdlBackend::Service() {
  impl_->Service();
}

void SdlBackend::Wait(int timeout_ms) {
  Impl& d = *impl_;
  d.HandOverBeforeWait();
  const uint64_t began_ms = WindowCore::NowMs();
  d.waiter.Wait(timeout_ms);
  if (d.open() && WindowCore::NowMs() - began_ms >= kIdleBeforeSoundMs) d.sound.AskToLook();
}

void SdlBackend::Wake() {
  impl_->Wake();
}

void SdlBackend::PressDisplayKey(Key key) {
  impl_->PressDisplayKey(key);
}

void SdlBackend::Beep() {
  Impl& d = *impl_;
  if (d.open()) d.sound.Beep();
}

void SdlBackend::ShowRates(float frames_per_second, float points_per_second) {
  if (impl_->open()) impl_->SetRates(frames_per_second, points_per_second);
}

void SdlBackend::ShowNote(Note note, const std::string& text) {
  if (impl_->open()) impl_->SetNote(note, text);
}

}  // namespace spiral
