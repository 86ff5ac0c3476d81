#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/frame/frame_scale.h"
#include "platform/frame/screenshot.h"
#include "platform/native/process.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/x11_connection.h"
#include "platform/timing/waiter.h"

namespace spiral {
namespace {

// SDL is loaded when a window is first asked for, not linked: a run
// without one (headless, or a failed start) does not pay for loading the
// library and the fifty or so it needs, which costs more than the whole
// start of the program otherwise. Each SDL function this file calls is a
// pointer of the same name here, set from the library, so that the calls
// below read as plain SDL calls.
#define SPIRAL_SDL_FUNCTIONS(X)         \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_CreateRenderer)                 \
  X(SDL_CreateTexture)                  \
  X(SDL_CreateThread)                   \
  X(SDL_CreateWindow)                   \
  X(SDL_DestroyRenderer)                \
  X(SDL_DestroyTexture)                 \
  X(SDL_DestroyWindow)                  \
  X(SDL_DetachThread)                   \
  X(SDL_FillRect)                       \
  X(SDL_FreeSurface)                    \
  X(SDL_GetCurrentDisplayMode)          \
  X(SDL_GetCurrentVideoDriver)          \
  X(SDL_GetDisplayUsableBounds)         \
  X(SDL_GetError)                       \
  X(SDL_GetQueuedAudioSize)             \
  X(SDL_GetRendererOutputSize)          \
  X(SDL_GetWindowDisplayIndex)          \
  X(SDL_GetWindowFlags)                 \
  X(SDL_GetWindowPixelFormat)           \
  X(SDL_GetWindowSurface)               \
  X(SDL_Init)                           \
  X(SDL_InitSubSystem)                  \
  X(SDL_LockSurface)                    \
  X(SDL_LockTexture)                    \
  X(SDL_OpenAudioDevice)                \
  X(SDL_PauseAudioDevice)               \
  X(SDL_PeepEvents)                     \
  X(SDL_PollEvent)                      \
  X(SDL_PumpEvents)                     \
  X(SDL_PushEvent)                      \
  X(SDL_QueueAudio)                     \
  X(SDL_Quit)                           \
  X(SDL_QuitSubSystem)                  \
  X(SDL_RegisterEvents)                 \
  X(SDL_RenderClear)                    \
  X(SDL_RenderCopy)                     \
  X(SDL_RenderPresent)                  \
  X(SDL_SetHint)                        \
  X(SDL_SetHintWithPriority)            \
  X(SDL_SetRenderDrawColor)             \
  X(SDL_SetTextureBlendMode)            \
  X(SDL_SetTextureScaleMode)            \
  X(SDL_SetWindowFullscreen)            \
  X(SDL_SetWindowIcon)                  \
  X(SDL_StopTextInput)                  \
  X(SDL_UnlockSurface)                  \
  X(SDL_UnlockTexture)                  \
  X(SDL_UpdateWindowSurface)            \
  X(SDL_UpdateWindowSurfaceRects)       \
  X(SDL_UpperBlitScaled)                \
  X(SDL_WaitEventTimeout)               \
  X(SDL_WaitThread)

// NOLINTNEXTLINE(bugprone-macro-parentheses): a declarator, not an expression
#define SPIRAL_SDL_POINTER(name) decltype(&::name) name = nullptr;
SPIRAL_SDL_FUNCTIONS(SPIRAL_SDL_POINTER)
#undef SPIRAL_SDL_POINTER

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
// SDL_GetWindowWMInfo, whose header brings in Xlib's (x11_connection.cpp
// calls it); nullptr if the library has none.
void* sdl_get_window_wm_info = nullptr;

// Loads SDL once; false, with why, when the library or a function of it
// is missing. Any thread.
bool LoadSdl(std::string* why) {
  static std::mutex mutex;
  static bool loaded = false;
  static std::string error;
  std::lock_guard<std::mutex> lock(mutex);
  if (!loaded && error.empty()) {
    // Lazily bound: the libraries SDL needs have thousands of functions it
    // may never call, and binding them all takes a good part of the load.
    void* library = dlopen(kSdlLibrary, RTLD_LAZY | RTLD_LOCAL);
    const char* failed = nullptr;
    if (!library) {
      const char* said = dlerror();
      error = std::string("cannot load ") + kSdlLibrary + (said ? std::string(": ") + said : "");
    } else {
#define SPIRAL_SDL_RESOLVE(name)                                    \
  (name) = reinterpret_cast<decltype(name)>(dlsym(library, #name)); \
  if (!(name) && !failed) failed = #name;
      SPIRAL_SDL_FUNCTIONS(SPIRAL_SDL_RESOLVE)
#undef SPIRAL_SDL_RESOLVE
      if (failed)
        error = std::string(kSdlLibrary) + " has no " + failed;
      else
        loaded = true;  // kept loaded for the rest of the process
      sdl_get_window_wm_info = dlsym(library, "SDL_GetWindowWMInfo");
    }
  }
  if (!loaded && why) *why = error;
  return loaded;
}

constexpr int kDefaultIntervalMs = 16;          // about 60 presents a second
constexpr uint64_t kFirstFrameWaitUs = 100000;  // black after this long without a screen
constexpr int kShortestIntervalMs = 15;         // never more than about 70
constexpr int kBeepHz = 800;
constexpr int kBeepMs = 150;
// The sound device is looked for once the program has sat idle this long
// in one wait (someone at the prompt), or at the first beep; a beep asked
// for while it is being found sounds once it is, unless that is later than
// this.
constexpr uint64_t kIdleBeforeSoundMs = 100;
constexpr uint64_t kLatestBeepUs = 300000;
// How long the end waits for the window thread, and the start for the
// window: a frozen display is not waited for without end.
constexpr auto kCloseWait = std::chrono::seconds(2);
constexpr auto kOpenWait = std::chrono::seconds(10);
// A window thread that waits on the display connection itself still has
// SDL pump it this often when nothing came: SDL keeps the screensaver off
// and settles focus changes from its pump.
constexpr uint64_t kPumpEveryMs = 250;

bool IsDriver(const char* driver, const char* name) {
  return driver != nullptr && strcasecmp(driver, name) == 0;
}

// SDL handles that free themselves.
struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;

// What the window shows: the attributes and the palette of one moment.
struct Snapshot {
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
  Palette palette{};
};

// The codes of our own SDL events, sent to the window thread.
enum EventCode : Sint32 { kCodeFrame = 1, kCodeBeep, kCodeSound, kCodeStop, kCodeF11, kCodeF12 };

uint64_t NowUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool SameScreen(const Snapshot& shot, const FrameView& frame) {
  return shot.palette == *frame.palette &&
         std::memcmp(shot.pixels.data(), frame.pixels, shot.pixels.size()) == 0;
}

// What is written to standard error held back for a while: libraries
// report there what the caller handles itself (a video driver that finds no
// display), and what they wrote is passed on only when the caller fails.
class StderrCapture {
 public:
  void Begin() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    capture_ = memfd_create("spiral-stderr", MFD_CLOEXEC);
    if (saved_ < 0 || capture_ < 0 || dup2(capture_, STDERR_FILENO) < 0) Release();
  }
  bool Active() const { return capture_ >= 0; }
  // Gives standard error back; returns what was written meanwhile.
  std::string End() {
    std::string text;
    if (!Active()) return text;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    char buf[4096];
    ssize_t n;
    off_t at = 0;
    while (text.size() < 65536 && (n = pread(capture_, buf, sizeof buf, at)) > 0) {
      text.append(buf, static_cast<size_t>(n));
      at += n;
    }
    Release();
    return text;
  }

 private:
  void Release() {
    if (capture_ >= 0) close(capture_);
    if (saved_ >= 0) close(saved_);
    capture_ = saved_ = -1;
  }
  int saved_ = -1;
  int capture_ = -1;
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

// The ALSA library's report of each failed step, to standard error, while a
// missing sound card is simply no beep.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Silences the ALSA library, which SDL loads when it looks for a sound
// device, before SDL looks. Its handler is per process, so this does not
// touch standard error, which other threads go on using.
void SilenceAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;  // SDL will find no ALSA either
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(IgnoreAlsaError);
  // Kept loaded, so that the handler stays set for SDL's use of it.
}

// The window (an SdlBackend::Impl) whose display connection is watched; one
// at a time.
std::atomic<void*> display_owner{nullptr};

// Where the picture goes in an output of out_w x out_h pixels: at the whole
// scale given, or, with scale 0 (an output smaller than the screen), shrunk
// to fit with its proportions kept; in the middle either way.
SDL_Rect PictureRect(int out_w, int out_h, int scale) {
  SDL_Rect dst;
  if (scale >= 1) {
    dst.w = kScreenWidth * scale;
    dst.h = kScreenHeight * scale;
  } else if (out_w * kScreenHeight < out_h * kScreenWidth) {
    dst.w = out_w;
    dst.h = out_w * kScreenHeight / kScreenWidth;
  } else {
    dst.h = out_h;
    dst.w = out_h * kScreenWidth / kScreenHeight;
  }
  dst.x = (out_w - dst.w) / 2;
  dst.y = (out_h - dst.h) / 2;
  return dst;
}

}  // namespace

// All SDL work happens on one thread of the backend's own, the window
// thread: SDL, the window, the renderer, the event pump and the sound are
// created, used and destroyed there (or, at the end of the process, left
// to it). The main thread waits for it only at Open and Close (and for a
// pointer swap at a hand-over). Once a refresh period the window thread
// asks for the screen, and the main thread hands over a copy of it, which
// the window thread turns into colours and shows, so that the frame loop
// pays only for a comparison and a copy of the attribute buffer a few
// dozen times a second. Key presses and the window closing go straight
// from the window thread to the services, which accept them from any
// thread.
struct SdlBackend::Impl {
  explicit Impl(SdlConfig c) : config(c) {}
  ~Impl() {
    ForgetDisplay();
    if (wake_fd >= 0) close(wake_fd);
  }

  // Main thread.
  bool Open(std::string* why);
  void Close();
  void CloseAtEnd();
  void HandOver(const FrameView& frame);
  bool Send(EventCode code);
  // Leaves the window thread running, unwaited for.
  void Abandon();

  // Window thread.
  void Run();
  bool StartUp(std::string* why);
  void WaitAndHandle(int timeout_ms, bool* redraw, bool* take);
  void AskForScreen();
  void WatchDisplay();
  void StartAudio();
  void ShutDown();
  void DisplayKey(Key key, bool* redraw);
  void Handle(const SDL_Event& event, bool* redraw, bool* take);
  void HandleKey(const SDL_KeyboardEvent& key);
  void TakeFrame();
  void Render();
  bool RenderToSurface();
  bool ExpandIntoSurface(const FrameView& frame, const SDL_Rect& dst, int fit,
                         const FrameChanges* only);
  bool FitTexture(int scale);
  void SaveScreenshot();
  void PlayBeep();
  // The display connection broke (Xlib's I/O error): the program is told
  // and the window thread goes no further.
  [[noreturn]] void DisplayLost();
  // Xlib's handler of a broken display connection (the server died, or the
  // client was killed). It never returns: returning would have Xlib exit
  // the process at once.
  static int OnDisplayIoError(void* display);
  void ForgetDisplay() {
    void* self = this;
    display_owner.compare_exchange_strong(self, nullptr);
  }

  // The audio probe and its own thread.
  void AskForSound();  // any thread
  void StartProbe();
  void ProbeAudio();

  const SdlConfig config;

  // Set by Bind on the main thread, used by the window thread.
  std::mutex links_mutex;
  BackendLinks links;

  // Main thread only.
  std::atomic<bool> open{false};  // also read by PressDisplayKey, any thread
  bool abandoned = false;         // the window thread was left running
  std::thread thread;
  Snapshot sent;  // the screen as last handed over
  bool sent_valid = false;
  uint64_t last_handover_ms = 0;

  // Start-up result, from the window thread.
  enum class Start { kPending, kUp, kFailed };
  std::mutex start_mutex;
  std::condition_variable start_cv;
  Start start = Start::kPending;
  std::string start_error;   // why start-up failed
  bool open_woken = false;   // Wake during Open: the program is asked to end
  bool opening = false;      // under start_mutex
  bool thread_done = false;  // the window thread has finished, under start_mutex
  std::condition_variable done_cv;

  // The hand-over of frames.
  std::mutex frame_mutex;
  std::unique_ptr<Snapshot> pending = std::make_unique<Snapshot>();  // under frame_mutex
  bool pending_full = false;                                         // under frame_mutex
  std::unique_ptr<Snapshot> shown = std::make_unique<Snapshot>();    // window thread
  bool shown_valid = false;                                          // window thread

  std::atomic<uint32_t> event_type{0};
  std::atomic<bool> frame_sent{false};  // a frame event is on its way
  std::atomic<bool> beep_sent{false};
  std::atomic<bool> stop{false};
  std::atomic<bool> left_to_end{false};  // the process's end takes the window down
  std::atomic<bool> sound_asked{false};  // the window thread was asked to find sound
  std::atomic<bool> has_audio{false};    // the probe opened a device
  std::atomic<bool> probe_done{false};   // the probe's thread has finished
  // When a beep was asked for before the device was open; 0 if none waits.
  std::atomic<uint64_t> beep_waiting_us{0};
  std::atomic<bool> display_lost{false};
  std::atomic<bool> probe_left{false};  // the probe was left running at the end
  std::atomic<int> interval_ms{kDefaultIntervalMs};
  // Window thread: presents come at most once a refresh period.
  uint64_t present_period_us = 1000000 / 60;
  uint64_t last_present_us = 0;
  // The texture holds the picture at the window's whole-number scale, so
  // that the renderer only copies it; it is filled again only when the
  // frame or its size changes.
  int texture_scale = 0;
  bool texture_fresh = false;
  // With SDL's software renderer the picture is written straight into the
  // window's own surface instead, which saves copying the whole texture
  // into it at every present. The surface shows the current frame when
  // surface_fresh; a new surface (after a resize) is cleared and filled.
  bool use_surface = false;
  SDL_Surface* surface = nullptr;
  bool surface_fresh = false;
  // The surface keeps what was drawn into it: once it holds a frame, the
  // next frame is written into it only where the two differ, and only that
  // part goes to the display. `drawn` is the frame it holds when
  // drawn_valid, at the size it was last drawn at.
  bool surface_holds_shown = false;
  std::unique_ptr<Snapshot> drawn = std::make_unique<Snapshot>();
  bool drawn_valid = false;
  int drawn_w = 0, drawn_h = 0, drawn_pitch = 0;
  FrameChanges changes;
  // Nothing in the surface can be kept: the next present draws it whole.
  void ForgetSurface() {
    surface_fresh = false;
    drawn_valid = surface_holds_shown = false;
  }
  std::vector<uint32_t> small;  // the picture at scale 1, for a window smaller than it

  // Something may have changed the screen since the last hand-over.
  std::atomic<bool> changed{true};

  Waiter waiter;  // the waits of the main thread

  // The window thread waits on the X11 connection and on wake_fd itself
  // when `connection` is valid, and then an event sent to it also writes
  // wake_fd; otherwise it waits in SDL, which SDL_PushEvent wakes.
  X11Connection connection;  // window thread
  std::atomic<bool> waits_itself{false};
  int wake_fd = -1;           // an eventfd, made by Open
  uint64_t last_pump_ms = 0;  // window thread

  StderrCapture capture;  // window thread, while SDL starts

  // Window thread only; destroyed in this order (texture first) before SDL
  // is shut down.
  WindowPtr window;
  RendererPtr renderer;
  TexturePtr texture;
  SDL_Thread* probe = nullptr;  // finds and opens the sound device
  bool probe_started = false;
  // Set by the probe before has_audio, then read by the window thread.
  SDL_AudioDeviceID audio = 0;
  std::vector<int16_t> beep;  // one beep at the device's rate
};

int SdlBackend::Impl::OnDisplayIoError(void*) {
  auto* owner = static_cast<Impl*>(display_owner.load());
  if (owner) owner->DisplayLost();
  // The window is being taken down already; its end does not wait for
  // this thread.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

bool SdlBackend::Impl::Open(std::string* why) {
  if (open) return true;
  if (abandoned) {
    if (why) *why = "the window did not start";
    return false;
  }
  if (!LoadSdl(why)) return false;
  if (wake_fd < 0) wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  waits_itself = false;
  {
    std::lock_guard<std::mutex> lock(start_mutex);
    start = Start::kPending;
    start_error.clear();
    open_woken = false;
    opening = true;
    thread_done = false;
  }
  stop = false;
  frame_sent = false;
  beep_sent = false;
  sound_asked = false;
  probe_done = false;
  beep_waiting_us = 0;
  sent_valid = false;
  {
    std::lock_guard<std::mutex> lock(frame_mutex);
    pending_full = false;
  }
  try {
    thread = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    if (why) *why = std::string("cannot start the window thread: ") + e.what();
    return false;
  }
  // Bounded, and given up when the program is asked to end meanwhile: a
  // display that never answers does not hold the program.
  std::unique_lock<std::mutex> lock(start_mutex);
  const bool settled =
      start_cv.wait_for(lock, kOpenWait, [this] { return start != Start::kPending || open_woken; });
  opening = false;
  if (!settled || start == Start::kPending) {
    if (why)
      *why = open_woken ? "asked to end while the window opened"
                        : "the window did not open within 10 s";
    lock.unlock();
    stop = true;
    Abandon();
    return false;
  }
  if (start == Start::kFailed) {
    if (why) *why = start_error;
    lock.unlock();
    thread.join();
    return false;
  }
  open = true;
  changed = true;
  last_handover_ms = 0;
  return true;
}

void SdlBackend::Impl::Close() {
  if (!open) return;
  open = false;
  stop = true;
  Send(kCodeStop);  // the thread also looks at stop now and then
  // A window thread stuck on a frozen or lost display is not waited for
  // longer than a moment.
  std::unique_lock<std::mutex> lock(start_mutex);
  const bool done = display_lost
                        ? thread_done
                        : done_cv.wait_for(lock, kCloseWait, [this] { return thread_done; });
  lock.unlock();
  if (done)
    thread.join();
  else
    Abandon();
}

// The process ends next, and its end closes the connection to the display,
// which has the display server take the window down at once: the window
// thread stops where it is instead of destroying the window, the renderer
// and SDL one by one (milliseconds of work and waits for the server), and
// is not waited for.
void SdlBackend::Impl::CloseAtEnd() {
  if (!open) return;
  open = false;
  left_to_end = true;
  stop = true;
  Send(kCodeStop);
  Abandon();
}

void SdlBackend::Impl::Abandon() {
  if (thread.joinable()) thread.detach();
  abandoned = true;
  // Nothing the thread may still do reaches the services once they are
  // gone.
  {
    std::lock_guard<std::mutex> lock(links_mutex);
    links = BackendLinks{};
  }
  NoteThreadLeftRunning();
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

void SdlBackend::Impl::HandOver(const FrameView& frame) {
  last_handover_ms = NowMs();
  if (!frame.pixels || !frame.palette) return;
  if (sent_valid && SameScreen(sent, frame)) return;
  std::memcpy(sent.pixels.data(), frame.pixels, sent.pixels.size());
  sent.palette = *frame.palette;
  sent_valid = true;
  {
    std::lock_guard<std::mutex> lock(frame_mutex);
    *pending = sent;
    pending_full = true;
  }
  // One event is enough however many frames are handed over meanwhile: the
  // window thread takes the newest.
  if (!frame_sent.exchange(true) && !Send(kCodeFrame)) frame_sent = false;
}

void SdlBackend::Impl::Run() {
  std::string error;
  const bool up = StartUp(&error);
  {
    std::lock_guard<std::mutex> lock(start_mutex);
    start = up ? Start::kUp : Start::kFailed;
    start_error = error;
  }
  start_cv.notify_all();
  if (up) {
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
      if (due) {
        const uint64_t next = last_present_us + present_period_us;
        if (now >= next) {
          TakeFrame();
          Render();
          due = false;
          black_at_us = 0;
          ask_at_us = last_present_us + present_period_us;
          continue;
        }
        timeout_ms = std::min(timeout_ms, until(next, now));
      } else if (black_at_us != 0) {
        if (now >= black_at_us) {
          Render();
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
  if (left_to_end) return;  // the process's end takes it all down
  ShutDown();
  {
    std::lock_guard<std::mutex> lock(start_mutex);
    thread_done = true;
  }
  done_cv.notify_all();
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
  // table the user names is kept.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  // The video drivers that fail to find their display say so on standard
  // error too, and one line of our own says it better; what they wrote is
  // passed on only when the start fails otherwise.
  // Xlib's handlers are set first: a connection that breaks while SDL
  // opens it ends the program its own way too.
  WatchDisplay();
  capture.Begin();
  const int init = SDL_Init(SDL_INIT_VIDEO);
  const std::string said = capture.End();
  if (init != 0) {
    std::fputs(said.c_str(), stderr);
    *why = driver_chosen ? std::string(SDL_GetError())
                         : NoDisplayReason() + " (" + SDL_GetError() + ")";
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver_chosen && (IsDriver(driver, "offscreen") || IsDriver(driver, "dummy"))) {
    // Nothing would be seen; only a user who asks for such a driver gets it.
    std::fputs(said.c_str(), stderr);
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
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window.reset(SDL_CreateWindow("spiral", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kScreenWidth * scale, kScreenHeight * scale, flags));
  if (window) SetIcon(window.get());
  // SDL's software renderer would only copy its texture into the window's
  // surface: unless another renderer is asked for, the picture is written
  // into that surface directly, when it has the pixel layout the picture
  // is expanded in (32-bit, red, green, blue from the top byte down).
  const char* render_driver = std::getenv("SDL_RENDER_DRIVER");
  use_surface = false;
  surface = nullptr;
  ForgetSurface();
  if (window &&
      (render_driver == nullptr || *render_driver == '\0' || IsDriver(render_driver, "software"))) {
    SDL_Surface* got = SDL_GetWindowSurface(window.get());
    use_surface = got != nullptr && got->format->BytesPerPixel == 4 &&
                  got->format->Rmask == 0x00ff0000u && got->format->Gmask == 0x0000ff00u &&
                  got->format->Bmask == 0x000000ffu;
  }
  // No vsync: presents are paced by the window thread, and renderers that
  // do not know the refresh rate fail when asked for it.
  if (window && !use_surface) renderer.reset(SDL_CreateRenderer(window.get(), -1, 0));
  if (window && !use_surface && !renderer)
    renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
  texture_scale = 0;
  if (!window || (!use_surface && (!renderer || !FitTexture(scale)))) {
    *why = SDL_GetError();
    std::fputs(said.c_str(), stderr);
    return false;
  }
  // Keys are read from key-down events alone.
  SDL_StopTextInput();
  connection = X11Connection::Of(window.get(), sdl_get_window_wm_info);
  waits_itself = connection.Valid() && wake_fd >= 0;
  last_pump_ms = 0;

  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window.get())), &mode) == 0 &&
      mode.refresh_rate > 0) {
    interval_ms = std::max(kShortestIntervalMs, 1000 / mode.refresh_rate);
    present_period_us = 1000000 / static_cast<uint64_t>(mode.refresh_rate);
  } else {
    interval_ms = kDefaultIntervalMs;
    present_period_us = 1000000 / 60;
  }
  last_present_us = 0;
  shown_valid = false;
  probe_started = false;
  return true;
}

// Has the event check's slow path call Service, which hands over the
// screen if it changed.
void SdlBackend::Impl::AskForScreen() {
  std::lock_guard<std::mutex> lock(links_mutex);
  if (links.attention) links.attention();
}

// Sound is found only when it may be needed: loading the sound libraries
// and reading their configuration costs a run that never beeps (a key
// script, the animation) as much as a good part of its window's start, so
// it waits until the program sits idle or beeps. Once.
void SdlBackend::Impl::AskForSound() {
  if (!sound_asked.exchange(true) && !Send(kCodeSound)) sound_asked = false;
}

// Sound is found on a thread of its own: a sound server can take seconds
// to answer, or never does, and the window goes on meanwhile.
void SdlBackend::Impl::StartProbe() {
  probe_started = true;
  // An SDL thread, so that what SDL keeps per thread is freed with it.
  probe = SDL_CreateThread(
      [](void* self) {
        static_cast<Impl*>(self)->ProbeAudio();
        return 0;
      },
      "spiral-audio", this);
  if (!probe) probe_done = true;  // no thread, no sound
}

void SdlBackend::Impl::ProbeAudio() {
  SilenceAlsa();
  StartAudio();
  // The beep asked for meanwhile, unless so long ago that it would no
  // longer go with what asked for it.
  const uint64_t asked = beep_waiting_us.exchange(0);
  if (has_audio && asked != 0 && NowUs() - asked <= kLatestBeepUs && !beep_sent.exchange(true) &&
      !Send(kCodeBeep))
    beep_sent = false;
  probe_done = true;
}

void SdlBackend::Impl::WatchDisplay() {
  // Xlib, which SDL's X11 driver loads, is loaded here first and kept
  // loaded, so that the handlers set in it are the ones SDL's connection
  // uses.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!xlib) return;  // no X11 driver either
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set) {
    display_owner = this;
    set(&Impl::OnDisplayIoError);
  }
  // A request the server refuses (a window of ours destroyed under us as
  // the connection is killed) would have Xlib's default handler exit at
  // once; it is passed over, and a connection that is gone ends the
  // program through the handler above.
  using ErrorHandler = int (*)(void*, void*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  auto set_error = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (set_error) set_error([](void*, void*) { return 0; });
}

void SdlBackend::Impl::DisplayLost() {
  if (!display_lost.exchange(true)) {
    // Lost while SDL started: what it said goes out.
    if (capture.Active()) std::fputs(capture.End().c_str(), stderr);
    {
      std::lock_guard<std::mutex> lock(links_mutex);
      if (links.fail) links.fail("lost the display");
    }
    {
      std::lock_guard<std::mutex> lock(start_mutex);
      if (opening) open_woken = true;
    }
    start_cv.notify_all();
    done_cv.notify_all();
  }
  // Nothing more can be done with the display; the program ends without
  // waiting for this thread.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void SdlBackend::Impl::StartAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have;
  audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // A square wave; SDL converts it to whatever the device plays.
  const int samples = want.freq * kBeepMs / 1000;
  beep.resize(samples);
  for (int i = 0; i < samples; ++i)
    beep[i] = (static_cast<int64_t>(i) * 2 * kBeepHz / want.freq) % 2 ? -6000 : 6000;
  SDL_PauseAudioDevice(audio, 0);
  has_audio = true;
}

void SdlBackend::Impl::ShutDown() {
  // The end never waits for the sound probe: if it is still at work, it is
  // left to it, and SDL, which it is using, is left up.
  const bool probed = !probe || probe_done;
  if (probed) {
    if (probe) SDL_WaitThread(probe, nullptr);
  } else {
    SDL_DetachThread(probe);
    probe_left = true;
    NoteThreadLeftRunning();
  }
  probe = nullptr;
  // Nor for the sound device: closing it waits for its thread to finish a
  // buffer, tens of milliseconds. It is left open, with SDL's audio, for the
  // process's end to close.
  const bool sounding = probed && audio != 0;
  if (sounding) NoteThreadLeftRunning();
  has_audio = false;
  texture.reset();
  renderer.reset();
  surface = nullptr;  // the window's own, freed with it
  window.reset();
  ForgetDisplay();
  if (sounding)
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  else if (probed)
    SDL_Quit();
}

void SdlBackend::Impl::Handle(const SDL_Event& event, bool* redraw, bool* take) {
  switch (event.type) {
    case SDL_QUIT: {
      std::lock_guard<std::mutex> lock(links_mutex);
      if (links.request_quit) links.request_quit();
      return;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: {
          std::lock_guard<std::mutex> lock(links_mutex);
          if (links.request_quit) links.request_quit();
          return;
        }
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A surface of the new size is drawn in full.
          ForgetSurface();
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
          beep_sent = false;
          PlayBeep();
          return;
        case kCodeSound:
          if (!probe_started) StartProbe();
          return;
        case kCodeF11:
          DisplayKey(Key::kF11, redraw);
          return;
        case kCodeF12:
          DisplayKey(Key::kF12, redraw);
          return;
        default:
          return;
      }
  }
}

void SdlBackend::Impl::HandleKey(const SDL_KeyboardEvent& key) {
  const KeyPress press = TranslateSdlKey(key.keysym.sym, key.keysym.mod, key.repeat != 0);
  std::lock_guard<std::mutex> lock(links_mutex);
  // F9, F11 and F12 belong to the platform, whatever the modifiers; the
  // program never sees them.
  if (IsDisplayKey(press.key)) {
    if (!press.repeat && links.display_key) links.display_key(press.key);
    return;
  }
  if (links.keys) links.keys->OnKeyPress(press);
}

// What F11 and F12 do, pressed in the window or in a key script.
void SdlBackend::Impl::DisplayKey(Key key, bool* redraw) {
  if (key == Key::kF11) {
    const Uint32 full = SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window.get(), full == SDL_WINDOW_FULLSCREEN_DESKTOP
                                              ? 0
                                              : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    *redraw = true;
  } else if (key == Key::kF12) {
    SaveScreenshot();
  }
}

void SdlBackend::Impl::TakeFrame() {
  std::lock_guard<std::mutex> lock(frame_mutex);
  if (!pending_full) return;
  std::swap(pending, shown);
  // The frame shown until now, if the surface holds it, is what the new
  // one is compared with; the old `drawn` goes to be written over.
  drawn_valid = surface_holds_shown;
  if (drawn_valid) std::swap(pending, drawn);
  surface_holds_shown = false;
  pending_full = false;
  shown_valid = true;
  texture_fresh = false;
  surface_fresh = false;
}

// A texture of the picture at the scale given, made anew when the scale
// changes.
bool SdlBackend::Impl::FitTexture(int scale) {
  scale = std::clamp(scale, 1, kMaxFrameScale);
  if (texture && scale == texture_scale) return true;
  // The pixels are written as ARGB with the alpha opaque, which is also
  // the layout of a window surface without alpha (RGB888): a texture in
  // the window's own format, drawn without blending, is copied to it as it
  // is, where an ARGB one would be blended pixel by pixel.
  const Uint32 format = SDL_GetWindowPixelFormat(window.get()) == SDL_PIXELFORMAT_RGB888
                            ? SDL_PIXELFORMAT_RGB888
                            : SDL_PIXELFORMAT_ARGB8888;
  texture.reset(SDL_CreateTexture(renderer.get(), format, SDL_TEXTUREACCESS_STREAMING,
                                  kScreenWidth * scale, kScreenHeight * scale));
  if (!texture && scale > 1) return FitTexture(1);
  if (!texture) return false;
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
  texture_scale = scale;
  texture_fresh = false;
  return true;
}

// The frame at the whole scale `fit` into the surface's picture `dst`: all
// of it, or only the blocks of `only`.
bool SdlBackend::Impl::ExpandIntoSurface(const FrameView& frame, const SDL_Rect& dst, int fit,
                                         const FrameChanges* only) {
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  auto* at = static_cast<uint8_t*>(surface->pixels) +
             static_cast<ptrdiff_t>(dst.y) * surface->pitch + dst.x * 4;
  ExpandFrameScaled(frame, ArgbColours(*frame.palette), at, surface->pitch, fit, only);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}

// Writes the picture into the window's surface and shows it; false when
// the surface cannot be had.
bool SdlBackend::Impl::RenderToSurface() {
  // The surface is made anew after a resize; SDL hands back the same one
  // otherwise.
  SDL_Surface* now = SDL_GetWindowSurface(window.get());
  if (now == nullptr) return false;
  if (now != surface) {
    surface = now;
    ForgetSurface();
  }
  bool whole = true;               // the whole surface goes to the display
  SDL_Rect sent_rect{0, 0, 0, 0};  // else this part of it
  if (!surface_fresh) {
    // The largest whole scale that fits, the picture in the middle and the
    // letterbox black; a window smaller than the screen has its picture
    // shrunk.
    const int out_w = surface->w, out_h = surface->h;
    const int fit = std::min(std::min(out_w / kScreenWidth, out_h / kScreenHeight), kMaxFrameScale);
    SDL_Rect dst = PictureRect(out_w, out_h, fit);  // the blit takes it non-const
    const bool same_size = out_w == drawn_w && out_h == drawn_h && surface->pitch == drawn_pitch;
    if (shown_valid && fit >= 1 && drawn_valid && same_size) {
      // The surface holds the frame before this one at the same place:
      // only the blocks that changed are written and sent.
      const FrameView frame{shown->pixels.data(), &shown->palette};
      FindFrameChanges(frame, FrameView{drawn->pixels.data(), &drawn->palette}, &changes);
      if (!changes.None()) {
        if (!ExpandIntoSurface(frame, dst, fit, &changes)) return false;
        sent_rect =
            SDL_Rect{dst.x + changes.left * fit, dst.y + changes.top * fit,
                     (changes.right - changes.left) * fit, (changes.bottom - changes.top) * fit};
      }
      whole = false;
    } else {
      if (!shown_valid || dst.x > 0 || dst.y > 0 || dst.w < out_w || dst.h < out_h)
        SDL_FillRect(surface, nullptr, 0);
      if (shown_valid) {
        const FrameView frame{shown->pixels.data(), &shown->palette};
        if (fit >= 1) {
          if (!ExpandIntoSurface(frame, dst, fit, nullptr)) return false;
        } else {
          small.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
          ExpandFrameScaled(frame, ArgbColours(*frame.palette), small.data(), kScreenWidth * 4, 1);
          SDL_Surface* from =
              SDL_CreateRGBSurfaceWithFormatFrom(small.data(), kScreenWidth, kScreenHeight, 32,
                                                 kScreenWidth * 4, surface->format->format);
          if (from != nullptr) {
            SDL_UpperBlitScaled(from, nullptr, surface, &dst);
            SDL_FreeSurface(from);
          }
        }
      }
    }
    drawn_w = out_w;
    drawn_h = out_h;
    drawn_pitch = surface->pitch;
    surface_holds_shown = shown_valid;
    surface_fresh = true;
  }
  if (whole) {
    if (SDL_UpdateWindowSurface(window.get()) != 0) return false;
  } else if (sent_rect.w > 0 && SDL_UpdateWindowSurfaceRects(window.get(), &sent_rect, 1) != 0) {
    return false;
  }
  last_present_us = NowUs();
  return true;
}

void SdlBackend::Impl::Render() {
  if (use_surface) {
    if (RenderToSurface()) return;
    // No surface to be had: the renderer draws from now on.
    use_surface = false;
    surface = nullptr;
    renderer.reset(SDL_CreateRenderer(window.get(), -1, 0));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    texture_scale = 0;
    if (!renderer || !FitTexture(1)) return;
  }
  // The largest whole scale that fits what the window shows (in pixels,
  // which on a high-density display are more than its points), the picture
  // in the middle and the letterbox black. Only a window smaller than the
  // screen has its picture shrunk by the renderer.
  int out_w = kScreenWidth, out_h = kScreenHeight;
  SDL_GetRendererOutputSize(renderer.get(), &out_w, &out_h);
  const int fit = std::min(out_w / kScreenWidth, out_h / kScreenHeight);
  FitTexture(std::max(fit, 1));
  if (shown_valid && !texture_fresh) {
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture.get(), nullptr, &locked, &pitch) == 0) {
      ExpandFrameScaled(FrameView{shown->pixels.data(), &shown->palette},
                        ArgbColours(shown->palette), locked, pitch, texture_scale);
      SDL_UnlockTexture(texture.get());
      texture_fresh = true;
    }
  }
  const SDL_Rect dst = PictureRect(out_w, out_h, fit >= 1 ? texture_scale : 0);
  // The letterbox stays black; a picture that covers all needs no clearing.
  if (!shown_valid || dst.x > 0 || dst.y > 0 || dst.w < out_w || dst.h < out_h) {
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
  }
  if (shown_valid) SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &dst);
  SDL_RenderPresent(renderer.get());
  last_present_us = NowUs();
}

void SdlBackend::Impl::SaveScreenshot() {
  // What the window shows is what is saved.
  if (shown_valid) SaveNumberedScreenshot(FrameView{shown->pixels.data(), &shown->palette});
}

void SdlBackend::Impl::PlayBeep() {
  if (!has_audio || audio == 0 || beep.empty()) return;
  // A beep already sounding is not lengthened.
  if (SDL_GetQueuedAudioSize(audio) > 0) return;
  SDL_QueueAudio(audio, beep.data(), static_cast<Uint32>(beep.size() * sizeof(int16_t)));
}

SdlBackend::SdlBackend(SdlConfig config) : impl_(std::make_unique<Impl>(config)) {}

SdlBackend::~SdlBackend() {
  impl_->Close();
  // A window thread left running still uses its state.
  if (impl_->abandoned || impl_->probe_left) static_cast<void>(impl_.release());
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
  std::lock_guard<std::mutex> lock(impl_->links_mutex);
  impl_->links = links;
}

void SdlBackend::Service() {
  Impl& d = *impl_;
  if (!d.open) return;
  // Called when the window thread asks for the screen, once a refresh
  // period; half a period of slack keeps late asks from halving the rate.
  if (NowMs() - d.last_handover_ms >= static_cast<uint64_t>(d.interval_ms / 2))
    d.HandOver(d.links.frame);
}

void SdlBackend::Wait(int timeout_ms) {
  Impl& d = *impl_;
  if (d.open) {
    // What was typed or changed since the last hand-over is shown before
    // the sleep, so that an echo never waits for the next key.
    const bool changed = d.changed.exchange(false);
    if (changed || NowMs() - d.last_handover_ms >= static_cast<uint64_t>(d.interval_ms.load()))
      d.HandOver(d.links.frame);
  }
  const uint64_t began_ms = NowMs();
  d.waiter.Wait(timeout_ms);
  if (d.open && NowMs() - began_ms >= kIdleBeforeSoundMs) d.AskForSound();
}

void SdlBackend::Wake() {
  Impl& d = *impl_;
  d.changed = true;
  d.waiter.Wake();
  // During Open, a wake is the program asked to end (a signal): the wait
  // for the window gives up.
  {
    std::lock_guard<std::mutex> lock(d.start_mutex);
    if (!d.opening) return;
    d.open_woken = true;
  }
  d.start_cv.notify_all();
}

void SdlBackend::PressDisplayKey(Key key) {
  Impl& d = *impl_;
  if (!d.open || (key != Key::kF11 && key != Key::kF12)) return;
  d.Send(key == Key::kF11 ? kCodeF11 : kCodeF12);
}

void SdlBackend::Beep() {
  Impl& d = *impl_;
  if (!d.open) return;
  if (!d.has_audio) {
    if (d.probe_done) return;  // no sound device to be had
    // Sounds once the device is open; the probe may have opened it just
    // now, in which case the beep is sent from here.
    d.beep_waiting_us = NowUs();
    d.AskForSound();
    if (!d.has_audio) return;
  }
  if (!d.beep_sent.exchange(true) && !d.Send(kCodeBeep)) d.beep_sent = false;
}

}  // namespace spiral
