#include "platform/script/key_script_player.h"

#include <utility>

namespace spiral {

void KeyScriptPlayer::Start() {
  if (started_) return;
  started_ = true;
  due_ns_ = MonotonicNowNs();
  scheduler_.Add(this);
}

int64_t KeyScriptPlayer::RunPump(int64_t now_ns) {
  constexpr int64_t kMs = 1000000;
  // Each step is due a fixed time after the one before, however late the
  // schedule ran, so that the script keeps its timing.
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_];
    const int64_t due = due_ns_ + (step.wait_ms > 0 ? step.wait_ms : 1) * kMs;
    if (due > now_ns) return due;
    due_ns_ = due;
    ++next_;
    if (step.wait_ms == 0) sink_.OnKeyPress(step.press);
  }
  if (on_done_) std::exchange(on_done_, nullptr)();  // once
  return kNever;
}

}  // namespace spiral
