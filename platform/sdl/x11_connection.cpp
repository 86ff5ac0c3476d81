#include "platform/sdl/x11_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace spiral {
namespace {

using EventsQueued = int (*)(Display*, int);

}  // namespace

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
  dlclose(xlib);  // SDL keeps it loaded
  if (connection.events_queued_ == nullptr) return connection;
  connection.display_ = info.info.x11.display;
  connection.fd_ = ConnectionNumber(info.info.x11.display);
  return connection;
}

bool X11Connection::EventsWaiting() const {
  return Valid() && reinterpret_cast<EventsQueued>(events_queued_)(static_cast<Display*>(display_),
                                                                   QueuedAfterFlush) > 0;
}

}  // namespace spiral
