// When the window's start may skip the D-Bus library's autolaunch: only
// when nothing but an autolaunch could find a session bus and there is no
// dbus-launch to run, searched for where the library itself looks.
#include "platform/sdl/session_bus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace spiral {
namespace {

struct BusCase {
  const char* what;
  SessionBusSetting setting;
  std::set<std::string> files;     // files that are there
  std::set<std::string> programs;  // programs that may be run
  bool out_of_reach;
};

const BusCase kBusCases[] = {
    {"nothing to find the bus with",
     {nullptr, nullptr, "/usr/local/bin:/usr/bin:/bin"},
     {},
     {},
     true},
    {"an address is set", {"unix:path=/run/user/1000/bus", nullptr, "/usr/bin"}, {}, {}, false},
    {"an empty address is still the library's to refuse", {"", nullptr, "/usr/bin"}, {}, {}, false},
    {"the per-user bus",
     {nullptr, "/run/user/1000", "/usr/bin"},
     {"/run/user/1000/bus"},
     {},
     false},
    {"a runtime folder without a bus", {nullptr, "/run/user/1000", "/usr/bin"}, {}, {}, true},
    {"an empty runtime folder names /bus", {nullptr, "", "/usr/bin"}, {"/bus"}, {}, false},
    {"dbus-launch where the library runs it first",
     {nullptr, nullptr, "/opt/bin"},
     {},
     {"/usr/bin/dbus-launch"},
     false},
    {"dbus-launch in a later folder of PATH",
     {nullptr, nullptr, "/usr/local/bin:/opt/dbus/bin"},
     {},
     {"/opt/dbus/bin/dbus-launch"},
     false},
    {"an empty entry of PATH is the current folder",
     {nullptr, nullptr, "/usr/local/bin::/bin"},
     {},
     {"./dbus-launch"},
     false},
    {"a trailing colon too", {nullptr, nullptr, "/usr/local/bin:"}, {}, {"./dbus-launch"}, false},
    {"no PATH: the default search path",
     {nullptr, nullptr, nullptr},
     {},
     {"/bin/dbus-launch"},
     false},
    {"no PATH and nothing in the default one",
     {nullptr, nullptr, nullptr},
     {},
     {"/opt/bin/dbus-launch"},
     true},
    {"a dbus-launch that is not a program does not count",
     {nullptr, nullptr, "/usr/bin"},
     {"/usr/bin/dbus-launch"},
     {},
     true},
};

TEST(SessionBus, OutOfReachOnlyWhereAutolaunchIsAllThereIsAndCannotRun) {
  for (const BusCase& c : kBusCases) {
    const auto exists = [&](const std::string& file) {
      return c.files.count(file) != 0 || c.programs.count(file) != 0;
    };
    const auto runnable = [&](const std::string& file) { return c.programs.count(file) != 0; };
    EXPECT_EQ(SessionBusOutOfReach(c.setting, exists, runnable), c.out_of_reach) << c.what;
  }
}

}  // namespace
}  // namespace spiral
