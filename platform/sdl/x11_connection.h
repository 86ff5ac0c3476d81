// The X11 display connection behind an SDL window, for a window thread
// that waits on the connection itself instead of in SDL's wait: each of
// SDL's waits asks the display over and over whether it sent anything (a
// dozen reads and more, tens of microseconds at every present), where a
// poll of the connection's descriptor is one call. Kept apart from the
// window backend because Xlib's headers define names (KeyPress, None)
// that the backend uses for its own.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace spiral {

class X11Connection {
 public:
  // The connection of `window`, given SDL's SDL_GetWindowWMInfo, when SDL
  // shows the window through X11 and Xlib's functions are at hand; one
  // that is not Valid otherwise (another video driver), and the caller
  // waits in SDL's own way.
  static X11Connection Of(SDL_Window* window, void* get_window_wm_info);

  bool Valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The X window SDL made for `window`.
  uint64_t window_id() const { return window_id_; }
  // Sends what was asked of the display, takes in what it sent without
  // waiting, and says whether events wait in Xlib's queue: those are not
  // seen by a poll of the descriptor.
  bool EventsWaiting() const;

  // Whether the X window of this id still exists (a window someone else
  // made may be destroyed under us); true when that cannot be asked.
  bool WindowExists(uint64_t id) const;

  // The root window of the default screen of the display SDL would open,
  // 0 if there is none (no X display); asked on a connection of its own.
  static uint64_t RootWindowId();
  // Whether that display has a window of this id, asked the same way; true
  // when it cannot be asked (no Xlib, no X display).
  static bool WindowIdExists(uint64_t id);

  // Has a connection to the X display that breaks (the server died, or the
  // client was killed) call on_lost(owner) on the thread that found it,
  // which is never given back: returning would have Xlib exit the process
  // at once. A request the server refuses (a window destroyed under us as
  // the connection is killed) is passed over; a connection that is gone
  // then ends through on_lost. Xlib, which SDL's X11 driver loads, is
  // loaded here first and kept loaded, so that the handlers are the ones
  // SDL's connection uses; without Xlib nothing is watched. One owner at a
  // time.
  static void WatchForLoss(void (*on_lost)(void* owner), void* owner);
  // owner is told nothing more.
  static void StopWatching(void* owner);

 private:
  // Xlib's Display and its XEventsQueued, typed only where Xlib's header
  // is included.
  void* display_ = nullptr;
  void* events_queued_ = nullptr;
  void* get_window_attributes_ = nullptr;
  int fd_ = -1;
  uint64_t window_id_ = 0;
};

}  // namespace spiral
