// SDL connects to the D-Bus session bus as its video starts (to keep the
// screensaver off and for input methods). With no bus address in the
// environment and no per-user bus, the D-Bus library can only autolaunch
// one: it forks the whole process, libraries and threads and all, to run
// dbus-launch from each folder of PATH, and waits for that child. Where
// no dbus-launch is installed that fork finds nothing and SDL goes on
// without a bus; the window's start skips it by giving the library, for
// SDL's start only, an address it turns down at once. Everything else is
// left as it is: a session with a bus, or with dbus-launch to start one,
// reaches it as before.
#pragma once

#include <functional>
#include <string>

namespace spiral {

// What the D-Bus library looks at to find the session bus.
struct SessionBusSetting {
  const char* address = nullptr;      // DBUS_SESSION_BUS_ADDRESS
  const char* runtime_dir = nullptr;  // XDG_RUNTIME_DIR, whose "bus" is the per-user bus
  const char* path = nullptr;         // PATH, where dbus-launch is looked for
};

// Whether the library would look for the session bus only by autolaunching
// one and has no dbus-launch to do it with. `exists` says whether a file
// is there, `runnable` whether it is a program that may be run.
bool SessionBusOutOfReach(const SessionBusSetting& setting,
                          const std::function<bool(const std::string&)>& exists,
                          const std::function<bool(const std::string&)>& runnable);

// While alive, and only if the session bus is out of reach from this
// process's environment and files, the environment names an address the
// library refuses without forking; the destructor takes it away again.
// Window thread, around SDL_Init.
class NoSessionBusAutolaunch {
 public:
  NoSessionBusAutolaunch();
  ~NoSessionBusAutolaunch();
  NoSessionBusAutolaunch(const NoSessionBusAutolaunch&) = delete;
  NoSessionBusAutolaunch& operator=(const NoSessionBusAutolaunch&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace spiral
