#include "platform/sdl/x11_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace spiral {
namespace {

using EventsQueued = int (*)(Display*, int);

std::atomic<void*> loss_owner{nullptr};
std::atomic<void (*)(void*)> on_loss{nullptr};

int OnIoError(Display*) {
  void* owner = loss_owner.load();
  void (*lost)(void*) = on_loss.load();
  if (owner && lost) lost(owner);
  // The window is being taken down already; the end does not wait for
  // this thread.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

bool X11Connection::WindowExists(uint64_t id) const {
  if (!Valid() || get_window_attributes_ == nullptr) return true;
  using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
  XWindowAttributes attributes;
  // A window that is gone is a BadWindow error, which the handler set by
  // WatchForLoss passes over, and a status of 0.
  return reinterpret_cast<GetAttributes>(get_window_attributes_)(
             static_cast<Display*>(display_), static_cast<Window>(id), &attributes) != 0;
}

uint64_t X11Connection::RootWindowId() {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (xlib == nullptr) return 0;
  using Open = Display* (*)(const char*);
  using Root = Window (*)(Display*);
  using Close = int (*)(Display*);
  auto open = reinterpret_cast<Open>(dlsym(xlib, "XOpenDisplay"));
  auto root = reinterpret_cast<Root>(dlsym(xlib, "XDefaultRootWindow"));
  auto close = reinterpret_cast<Close>(dlsym(xlib, "XCloseDisplay"));
  uint64_t id = 0;
  if (open && root && close) {
    if (Display* display = open(nullptr)) {
      id = root(display);
      close(display);
    }
  }
  // Xlib stays loaded: SDL's X11 driver uses it.
  return id;
}

bool X11Connection::WindowIdExists(uint64_t id) {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (xlib == nullptr) return true;
  using Open = Display* (*)(const char*);
  using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
  using Close = int (*)(Display*);
  auto open = reinterpret_cast<Open>(dlsym(xlib, "XOpenDisplay"));
  auto get = reinterpret_cast<GetAttributes>(dlsym(xlib, "XGetWindowAttributes"));
  auto close = reinterpret_cast<Close>(dlsym(xlib, "XCloseDisplay"));
  if (!open || !get || !close) return true;
  Display* display = open(nullptr);
  if (display == nullptr) return true;
  XWindowAttributes attributes;
  // A window that does not exist is a BadWindow error, which the handler
  // set by WatchForLoss passes over, and a status of 0.
  const bool exists = get(display, static_cast<Window>(id), &attributes) != 0;
  close(display);
  return exists;
}

void X11Connection::WatchForLoss(void (*on_lost)(void* owner), void* owner) {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!xlib) return;  // no X11 driver either
  using SetIoErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
  auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set) {
    on_loss = on_lost;
    loss_owner = owner;
    set(&OnIoError);
  }
  using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
  auto set_error = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (set_error) set_error(&IgnoreError);
}

void X11Connection::StopWatching(void* owner) {
  loss_owner.compare_exchange_strong(owner, nullptr);
}

X11Connection X11Connection::Of(SDL_Window* window, void* get_window_wm_info) {
  X11Connection connection;
  if (window == nullptr || get_window_wm_info == nullptr) return connection;
  using GetInfo = SDL_bool (*)(SDL_Window*, SDL_SysWMinfo*);
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  if (!reinterpret_cast<GetInfo>(get_window_wm_info)(window, &info) ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
    return connection;
  // Xlib is loaded already, by SDL's X11 driver; this only finds it.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (xlib == nullptr) return connection;
  connection.events_queued_ = dlsym(xlib, "XEventsQueued");
  connection.get_window_attributes_ = dlsym(xlib, "XGetWindowAttributes");
  dlclose(xlib);  // SDL keeps it loaded
  if (connection.events_queued_ == nullptr) return connection;
  connection.display_ = info.info.x11.display;
  connection.window_id_ = info.info.x11.window;
  connection.fd_ = ConnectionNumber(info.info.x11.display);
  return connection;
}

bool X11Connection::EventsWaiting() const {
  return Valid() && reinterpret_cast<EventsQueued>(events_queued_)(static_cast<Display*>(display_),
                                                                   QueuedAfterFlush) > 0;
}

}  // namespace spiral
