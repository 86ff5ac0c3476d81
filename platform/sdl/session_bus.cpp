#include "platform/sdl/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace spiral {
namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// No transport of this name exists: the library fails to connect without
// a system call, and SDL goes on without a bus, as it does when the
// autolaunch fails.
constexpr const char* kRefusedAddress = "disabled:";
// Where the library runs dbus-launch from first, before it searches PATH.
constexpr const char* kLibraryLauncher = "/usr/bin/dbus-launch";
// The search path execvp uses when PATH is not set.
constexpr const char* kDefaultPath = "/bin:/usr/bin";

}  // namespace

bool SessionBusOutOfReach(const SessionBusSetting& setting,
                          const std::function<bool(const std::string&)>& exists,
                          const std::function<bool(const std::string&)>& runnable) {
  // An address, even an empty or a broken one, is what the library uses.
  if (setting.address != nullptr) return false;
  // Whatever is at the per-user bus's place, the library may connect to
  // it: an empty runtime folder included, which names "/bus".
  if (setting.runtime_dir != nullptr && exists(std::string(setting.runtime_dir) + "/bus"))
    return false;
  if (runnable(kLibraryLauncher)) return false;
  // Each folder of PATH, as execvp searches it: an empty entry is the
  // current folder.
  const std::string path = setting.path != nullptr ? setting.path : kDefaultPath;
  size_t from = 0;
  for (;;) {
    const size_t colon = path.find(':', from);
    const std::string dir =
        path.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (runnable((dir.empty() ? std::string(".") : dir) + "/dbus-launch")) return false;
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return true;
}

NoSessionBusAutolaunch::NoSessionBusAutolaunch() {
  SessionBusSetting setting;
  setting.address = std::getenv(kAddressVariable);
  setting.runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  setting.path = std::getenv("PATH");
  const auto exists = [](const std::string& file) {
    struct stat st;
    return stat(file.c_str(), &st) == 0;
  };
  const auto runnable = [](const std::string& file) {
    struct stat st;
    return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0;
  };
  if (!SessionBusOutOfReach(setting, exists, runnable)) return;
  active_ = setenv(kAddressVariable, kRefusedAddress, 1) == 0;
}

NoSessionBusAutolaunch::~NoSessionBusAutolaunch() {
  if (active_) unsetenv(kAddressVariable);
}

}  // namespace spiral
