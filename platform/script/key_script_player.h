// Types a key script into a key sink, one key a millisecond, as a pump on a
// schedule: from the schedule's thread natively, from the page's backend in
// a web page.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/keys.h"
#include "platform/script/key_script.h"
#include "platform/timing/scheduler.h"

namespace spiral {

class KeyScriptPlayer : public Pump {
 public:
  // on_done is called once, right after the last step.
  KeyScriptPlayer(Scheduler& scheduler, std::vector<ScriptStep> steps, KeySink& sink,
                  std::function<void()> on_done)
      : scheduler_(scheduler),
        steps_(std::move(steps)),
        sink_(sink),
        on_done_(std::move(on_done)) {}
  // Stops the typing; no key is being typed once this returns.
  ~KeyScriptPlayer() override { scheduler_.Remove(this); }
  KeyScriptPlayer(const KeyScriptPlayer&) = delete;
  KeyScriptPlayer& operator=(const KeyScriptPlayer&) = delete;

  // Starts the typing: the first step is due a millisecond (or its wait)
  // from now. Later calls do nothing.
  void Start();
  int64_t RunPump(int64_t now_ns) override;

 private:
  Scheduler& scheduler_;
  std::vector<ScriptStep> steps_;
  KeySink& sink_;
  std::function<void()> on_done_;
  bool started_ = false;  // main thread
  size_t next_ = 0;       // the next step to play
  int64_t due_ns_ = 0;    // when the step before it was due
};

}  // namespace spiral
