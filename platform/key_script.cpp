/*
 * Turns a text script into timed key presses and plays them into a sink. ParseKeyScript makes a
 * list of steps, or an error and no steps at all. KeyScriptPlayer walks the list from a pump or on
 * a thread of its own, as SPIRAL_NO_THREADS decides. A step with a positive wait only lets time
 * pass, any other presses its key after 1 ms, and on_done_ runs after the last.
 */
#include "platform/key_script.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <utility>

namespace spiral {
namespace {

struct NamedKey {
  const char* name;
  Key key;
};

// Names are in lower case because the lookup lowers the script's spelling first. "space" maps to
// Key::kChar, which ParseKeyScript turns into a press of the space character.
constexpr NamedKey kNamedKeys[] = {
    {"enter", Key::kEnter}, {"esc", Key::kEsc},
    {"tab", Key::kTab},     {"backspace", Key::kBackspace},
    {"del", Key::kDel},     {"ins", Key::kIns},
    {"home", Key::kHome},   {"end", Key::kEnd},
    {"left", Key::kLeft},   {"right", Key::kRight},
    {"up", Key::kUp},       {"down", Key::kDown},
    {"pgup", Key::kPgUp},   {"pgdn", Key::kPgDn},
    {"f1", Key::kF1},       {"f2", Key::kF2},
    {"f3", Key::kF3},       {"f4", Key::kF4},
    {"f5", Key::kF5},       {"f6", Key::kF6},
    {"f7", Key::kF7},       {"f8", Key::kF8},
    {"f9", Key::kF9},       {"f10", Key::kF10},
    {"f11", Key::kF11},     {"f12", Key::kF12},
    {"pause", Key::kPause}, {"break", Key::kBreak},
    {"space", Key::kChar},  {"numlock", Key::kNumLock},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char above 127 may have.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

KeyPress CharPress(char c) {
  KeyPress k;
  k.key = Key::kChar;
  k.ch = UsUnshifted(c);
  k.text = c;
  // A character that differs from its unshifted form can only be typed with Shift.
  if (k.ch != c) k.mods = kModShift;
  return k;
}

// Ctrl or Alt leaves the key without text. With Shift alone a letter's text becomes the capital,
// so 'a' with kModShift gives ch 'a' and text 'A'.
KeyPress ModifiedCharPress(char c, uint8_t mods) {
  KeyPress k = CharPress(c);
  k.mods |= mods;
  if (k.mods & (kModCtrl | kModAlt)) {
    k.text = 0;
  } else if ((k.mods & kModShift) && k.ch >= 'a' && k.ch <= 'z') {
    k.text = static_cast<char>(k.ch - 'a' + 'A');
  }
  return k;
}

KeyPress SpecialPress(Key key, uint8_t mods) {
  KeyPress k;
  k.key = key;
  k.mods = mods;
  return k;
}

// Reads the script left to right, one step per turn of the loop. error is written without a test,
// so it must not be null; the positions it reports count from 1.
std::optional<std::vector<ScriptStep>> ParseKeyScript(std::string_view script, std::string* error) {
  std::vector<ScriptStep> steps;
  for (size_t i = 0; i < script.size();) {
    const char c = script[i];
    if (c != '{') {
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
        *error = "key script: character " + std::to_string(static_cast<unsigned char>(c)) +
                 " at position " + std::to_string(i + 1) + " is not printable";
        return std::nullopt;
      }
      steps.push_back({CharPress(c), 0});
      ++i;
      continue;
    }
    // A doubled brace stands for the character itself. A '}' outside braces needs no doubling.
    if (i + 1 < script.size() && script[i + 1] == '{') {
      steps.push_back({CharPress('{'), 0});
      i += 2;
      continue;
    }
    const size_t close = script.find('}', i + 1);
    if (close == std::string_view::npos) {
      *error = "key script: '{' at position " + std::to_string(i + 1) + " is never closed";
      return std::nullopt;
    }
    const std::string_view body = script.substr(i + 1, close - i - 1);
    const std::string bad = "key script: unknown key {" + std::string(body) + "}";
    // Moved past the closing brace now, so that each continue below goes on with the next item.
    i = close + 1;

    const std::string lower = Lower(body);
    if (lower.rfind("wait ", 0) == 0) {
      const std::string ms = lower.substr(5);
      // Seven digits at most, so that stoi cannot overflow an int; the longest wait is 9999999 ms.
      if (ms.empty() || ms.size() > 7 || ms.find_first_not_of("0123456789") != std::string::npos) {
        *error = "key script: bad wait {" + std::string(body) + "}";
        return std::nullopt;
      }
      steps.push_back({KeyPress{}, std::stoi(ms)});
      continue;
    }

    // Modifiers, then the key name.
    KeyPress press;
    std::string_view rest = body;
    for (;;) {
      const size_t plus = rest.find('+');
      // A plus in the last place is the key itself: {Ctrl++} takes off "Ctrl+" and leaves "+".
      if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
      const std::string mod = Lower(rest.substr(0, plus));
      if (mod == "shift") {
        press.mods |= kModShift;
      } else if (mod == "ctrl") {
        press.mods |= kModCtrl;
      } else if (mod == "alt") {
        press.mods |= kModAlt;
      } else {
        *error = bad;
        return std::nullopt;
      }
      rest = rest.substr(plus + 1);
    }
    if (rest.empty()) {
      *error = bad;
      return std::nullopt;
    }
    const std::string name = Lower(rest);
    // Only with a modifier may a single character stand in braces; {a} goes on to the name table
    // and is refused.
    if (rest.size() == 1 && press.mods != kModNone) {
      // A modified character key: {Ctrl+C}, {Alt+A}, {Shift+a}.
      const char ch = rest[0];
      // The space is left out here and is written by name, as in {Ctrl+Space}.
      if (static_cast<unsigned char>(ch) < 33 || static_cast<unsigned char>(ch) > 126) {
        *error = bad;
        return std::nullopt;
      }
      steps.push_back({ModifiedCharPress(ch, press.mods), 0});
      continue;
    }
    bool found = false;
    for (const NamedKey& named : kNamedKeys) {
      if (name == named.name) {
        press.key = named.key;
        found = true;
        break;
      }
    }
    if (!found) {
      *error = bad;
      return std::nullopt;
    }
    steps.push_back({press.key == Key::kChar ? ModifiedCharPress(' ', press.mods)  // {Space}
                                             : SpecialPress(press.key, press.mods),
                     0});
  }
  return steps;
}

#if SPIRAL_NO_THREADS

KeyScriptPlayer::~KeyScriptPlayer() {
  RemovePump(this);
}

void KeyScriptPlayer::Start() {
  if (started_) return;
  started_ = true;
  due_ns_ = PumpNowNs();
  AddPump(this);
  // The first step is due 1 ms from now at the earliest, so this presses nothing yet; an empty
  // script finishes here.
  RunPump(due_ns_);
}

// Plays every step due by now_ns and returns when the next one is due, or kNever at the end.
int64_t KeyScriptPlayer::RunPump(int64_t now_ns) {
  constexpr int64_t kMs = 1000000;
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_];
    const int64_t due = due_ns_ + (step.wait_ms > 0 ? step.wait_ms : 1) * kMs;
    if (due > now_ns) return due;
    // Counted from the step's due time, not from now_ns, so a late call adds no drift: called 5 ms
    // late, it presses the keys due at 1, 2, 3, 4 and 5 ms together.
    due_ns_ = due;
    ++next_;
    if (step.wait_ms == 0) sink_.OnKeyPress(step.press);
  }
  RemovePump(this);
  if (on_done_) std::exchange(on_done_, nullptr)();  // once
  return kNever;
}

#else

// Stops the script where it is and waits for the thread. It must not run on that thread, as from
// on_done_, because a thread cannot join itself.
KeyScriptPlayer::~KeyScriptPlayer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void KeyScriptPlayer::Start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { Run(); });
}

void KeyScriptPlayer::Run() {
  using Clock = std::chrono::steady_clock;
  auto due = Clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  for (const ScriptStep& step : steps_) {
    // Due times add up from the start: "ab{wait 500}c" falls due at 1, 2, 502 and 503 ms, however
    // long the sink takes.
    due += std::chrono::milliseconds(step.wait_ms > 0 ? step.wait_ms : 1);
    // Stopped early, the thread leaves without calling on_done_.
    if (cv_.wait_until(lock, due, [this] { return stop_; })) return;
    if (step.wait_ms > 0) continue;
    // Released during the press, so that the destructor can set stop_ while the sink is busy.
    lock.unlock();
    sink_.OnKeyPress(step.press);
    lock.lock();
  }
  lock.unlock();
  if (on_done_) on_done_();
}

#endif

}  // namespace spiral
