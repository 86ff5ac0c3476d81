// Key scripts for automation: "400{Enter}{wait 500}{Shift+F10}".
//
// Plain characters type themselves; named keys go in braces, with Shift+,
// Ctrl+ and Alt+ prefixes; {wait MS} pauses the typing; {{ types a brace.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/keys.h"
#if SPIRAL_NO_THREADS
#include "platform/timing/pumps.h"
#endif

namespace spiral {

struct ScriptStep {
  KeyPress press;   // typed when wait_ms is 0
  int wait_ms = 0;  // a {wait MS}
};

// Parses a script. On a malformed script returns nullopt and sets *error to
// a one-line description naming the bad part.
std::optional<std::vector<ScriptStep>> ParseKeyScript(std::string_view script, std::string* error);

// The script that types steps: parsing it gives the same steps again.
// Returns nullopt if a step is not one a script can make (an auto-repeat, a
// key with no name such as Caps Lock, a wait too long to write).
std::optional<std::string> FormatKeyScript(const std::vector<ScriptStep>& steps);

// The press that typing the character c makes (printable ASCII).
KeyPress CharPress(char c);
// The press of the key that types c with modifiers held, as {Ctrl+C} or
// {Shift+a} in a script: Ctrl or Alt type nothing, Shift types capitals.
KeyPress ModifiedCharPress(char c, uint8_t mods);
// The press of a key that types no character (Enter, F10, Pause, ...).
KeyPress SpecialPress(Key key, uint8_t mods = kModNone);

// Types a script into a key sink, one key a millisecond, once Start is
// called: from a thread of its own, or from the pumps in a build without
// threads.
class KeyScriptPlayer
#if SPIRAL_NO_THREADS
    : public Pump
#endif
{
 public:
  KeyScriptPlayer(std::vector<ScriptStep> steps, KeySink& sink, std::function<void()> on_done)
      : steps_(std::move(steps)), sink_(sink), on_done_(std::move(on_done)) {}
  ~KeyScriptPlayer();
  void Start();  // from the first wait for a key; later calls do nothing

 private:
  std::vector<ScriptStep> steps_;
  KeySink& sink_;
  std::function<void()> on_done_;
#if SPIRAL_NO_THREADS
 public:
  int64_t RunPump(int64_t now_ns) override;

 private:
  bool started_ = false;
  size_t next_ = 0;     // the next step to play
  int64_t due_ns_ = 0;  // when it is due
#else
  void Run();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
#endif
};

}  // namespace spiral
