#include "platform/timing/scheduler.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace spiral {

int64_t MonotonicNowNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void Scheduler::SetOnChange(std::function<void()> on_change) {
  std::lock_guard<std::mutex> lock(mutex_);
  on_change_ = std::move(on_change);
}

void Scheduler::Add(Pump* pump) {
  std::function<void()> on_change;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = std::find_if(entries_.begin(), entries_.end(),
                                 [pump](const Entry& e) { return e.pump == pump; });
    if (at != entries_.end())
      at->due = 0;
    else
      entries_.push_back({pump, 0});
    if (pump == running_) run_again_ = true;
    on_change = on_change_;
  }
  if (on_change) on_change();
}

void Scheduler::Remove(Pump* pump) {
  std::unique_lock<std::mutex> lock(mutex_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [pump](const Entry& e) { return e.pump == pump; }),
                 entries_.end());
  // A run of the pump on another thread is waited for; one on this thread
  // is the pump removing itself.
  run_done_.wait(lock,
                 [&] { return running_ != pump || running_on_ == std::this_thread::get_id(); });
}

int64_t Scheduler::RunDue(int64_t now_ns) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The pumps due are run one at a time with the lock released, so that a
  // pump may add or remove pumps; one removed meanwhile is not run.
  std::vector<Pump*> due;
  for (const Entry& e : entries_)
    if (e.due <= now_ns) due.push_back(e.pump);
  for (Pump* pump : due) {
    auto at = std::find_if(entries_.begin(), entries_.end(),
                           [pump](const Entry& e) { return e.pump == pump; });
    if (at == entries_.end()) continue;
    running_ = pump;
    running_on_ = std::this_thread::get_id();
    lock.unlock();
    const int64_t next = pump->RunPump(now_ns);
    lock.lock();
    running_ = nullptr;
    // Added again while it ran: it runs again at the next RunDue.
    const bool again = std::exchange(run_again_, false);
    at = std::find_if(entries_.begin(), entries_.end(),
                      [pump](const Entry& e) { return e.pump == pump; });
    if (at != entries_.end() && !again) {
      if (next == Pump::kNever)
        entries_.erase(at);
      else
        at->due = next;
    }
  }
  run_done_.notify_all();
  int64_t next = Pump::kNever;
  for (const Entry& e : entries_) next = std::min(next, e.due);
  return next;
}

int64_t Scheduler::NextDue() {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t next = Pump::kNever;
  for (const Entry& e : entries_) next = std::min(next, e.due);
  return next;
}

}  // namespace spiral
