// Stand-ins for the platform, so that the services and the animation can be
// timed without a window, a clock thread or a key script: a display that
// shows nothing, a clock that never ticks and a host whose waits return at
// once. With no ticks and no F10, every event check takes its fast path.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/spiral.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "services/runtime.h"

namespace spiral::bench {

class NullDisplay : public Display {
 public:
  bool Open() override { return true; }
  void Close() override {}
};

class StillClock : public TickClock {
 public:
  void Start(TickFn) override {}
  void Stop() override {}
};

class InstantHost : public Host {
 public:
  void Bind(const HostLinks&) override {}
  void Service() override {}
  void Wait(int) override {}
  void Wake() override {}
  void Beep() override {}
  bool Redirected() override { return true; }
};

// One set of services on the stand-ins.
struct BenchRig {
  NullDisplay display;
  StillClock clock;
  InstantHost host;
  Runtime rt{display, clock, host};

  // Types the text, each '\n' as Enter, and says no more keys will come.
  void Type(std::string_view text) {
    for (char c : text) {
      KeyPress k;
      if (c == '\n') {
        k.key = Key::kEnter;
      } else {
        k.key = Key::kChar;
        k.ch = c;
        k.text = c;
      }
      rt.keyboard.OnKeyPress(k);
    }
    rt.keyboard.SetInputEnded();
  }

  // The graphics screen with the program's window, as the animation draws.
  void EnterProgramScreen() {
    rt.EnterGraphicsMode();
    rt.screen.SetWindow(-320, -240, 319, 239, true);
  }
};

// A rig and an animation that has been through start-up with count typed at
// the prompt. Both live on the heap: the screen alone is 300 KB.
struct StartedSpiral {
  std::unique_ptr<BenchRig> rig;
  std::unique_ptr<Spiral> app;
};

inline StartedSpiral StartSpiral(std::string_view count) {
  StartedSpiral s;
  s.rig = std::make_unique<BenchRig>();
  s.rig->Type(std::string(count) + "\n");
  s.app = std::make_unique<Spiral>(s.rig->rt);
  s.app->StartUp();
  return s;
}

}  // namespace spiral::bench
