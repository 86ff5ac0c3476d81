#include "platform/window/window_core.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include "platform/native/process.h"

namespace spiral {
namespace {

// How long the end waits for the window thread, and the start for the
// window: a frozen display is not waited for without end.
constexpr auto kCloseWait = std::chrono::seconds(2);
constexpr auto kOpenWait = std::chrono::seconds(10);

bool SameScreen(const Snapshot& shot, const FrameView& frame) {
  return shot.palette == *frame.palette &&
         std::memcmp(shot.pixels.data(), frame.pixels, shot.pixels.size()) == 0;
}

}  // namespace

uint64_t WindowCore::NowUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t WindowCore::NowMs() {
  return NowUs() / 1000;
}

bool WindowCore::Open(std::string* why) {
  if (open_) return true;
  if (abandoned_) {
    if (why) *why = "the window did not start";
    return false;
  }
  if (!Prepare(why)) return false;
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    start_ = Start::kPending;
    start_error_.clear();
    open_woken_ = false;
    opening_ = true;
    thread_done_ = false;
  }
  stop = false;
  frame_sent = false;
  sent_valid_ = false;
  {
    std::lock_guard<std::mutex> lock(frame_mutex_);
    pending_full_ = false;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    if (why) *why = ThreadFailure("the window", e);
    return false;
  }
  // Bounded, and given up when the program is asked to end meanwhile: a
  // display that never answers does not hold the program.
  std::unique_lock<std::mutex> lock(start_mutex_);
  const bool settled = start_cv_.wait_for(
      lock, kOpenWait, [this] { return start_ != Start::kPending || open_woken_; });
  opening_ = false;
  if (!settled || start_ == Start::kPending) {
    if (why)
      *why = open_woken_ ? "asked to end while the window opened"
                         : "the window did not open within 10 s";
    lock.unlock();
    stop = true;
    OpenGivenUp();
    Abandon();
    return false;
  }
  if (start_ == Start::kFailed) {
    if (why) *why = start_error_;
    lock.unlock();
    thread_.join();
    return false;
  }
  open_ = true;
  changed = true;
  last_handover_ms_ = 0;
  Opened();
  return true;
}

void WindowCore::Close() {
  if (!open_) return;
  open_ = false;
  stop = true;
  Post(Message::kStop);  // the thread also looks at stop now and then
  // A window thread stuck on a frozen or lost display is not waited for
  // longer than a moment.
  std::unique_lock<std::mutex> lock(start_mutex_);
  const bool done = ThreadStuck()
                        ? thread_done_
                        : done_cv_.wait_for(lock, kCloseWait, [this] { return thread_done_; });
  lock.unlock();
  if (done)
    thread_.join();
  else
    Abandon();
}

bool WindowCore::Closing() {
  if (!open_) return false;
  open_ = false;
  return true;
}

void WindowCore::Abandon() {
  if (thread_.joinable()) thread_.detach();
  abandoned_ = true;
  // Nothing the thread may still do reaches the services once they are
  // gone.
  {
    std::lock_guard<std::mutex> lock(links_mutex);
    links = BackendLinks{};
  }
  NoteThreadLeftRunning();
}

void WindowCore::Bind(const BackendLinks& new_links) {
  std::lock_guard<std::mutex> lock(links_mutex);
  links = new_links;
}

void WindowCore::HandOver(const FrameView& frame) {
  last_handover_ms_ = NowMs();
  if (!frame.pixels || !frame.palette) return;
  if (sent_valid_ && SameScreen(sent_, frame)) return;
  std::memcpy(sent_.pixels.data(), frame.pixels, sent_.pixels.size());
  sent_.palette = *frame.palette;
  sent_valid_ = true;
  {
    std::lock_guard<std::mutex> lock(frame_mutex_);
    *pending_ = sent_;
    pending_full_ = true;
  }
  // One message is enough however many frames are handed over meanwhile:
  // the window thread takes the newest.
  if (!frame_sent.exchange(true) && !Post(Message::kFrame)) frame_sent = false;
}

void WindowCore::Service() {
  if (!open_) return;
  // Called when the window thread asks for the screen, once a refresh
  // period; half a period of slack keeps late asks from halving the rate.
  if (NowMs() - last_handover_ms_ >= static_cast<uint64_t>(interval_ms / 2)) HandOver(links.frame);
}

void WindowCore::HandOverBeforeWait() {
  if (!open_) return;
  // So that an echo never waits for the next key.
  const bool was_changed = changed.exchange(false);
  if (was_changed || NowMs() - last_handover_ms_ >= static_cast<uint64_t>(interval_ms.load()))
    HandOver(links.frame);
}

void WindowCore::Wake() {
  changed = true;
  waiter.Wake();
  // During Open, a wake is the program asked to end (a signal): the wait
  // for the window gives up.
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    if (!opening_) return;
    open_woken_ = true;
  }
  start_cv_.notify_all();
}

void WindowCore::PressDisplayKey(Key key) {
  if (!open_ || (key != Key::kF11 && key != Key::kF12)) return;
  Post(key == Key::kF11 ? Message::kF11 : Message::kF12);
}

void WindowCore::Run() {
  std::string error;
  const bool up = StartUp(&error);
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    start_ = up ? Start::kUp : Start::kFailed;
    start_error_ = error;
  }
  start_cv_.notify_all();
  if (up) Loop();
  if (!ShutDown()) return;  // left to the process's end
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    thread_done_ = true;
  }
  done_cv_.notify_all();
}

void WindowCore::AskForScreen() {
  std::lock_guard<std::mutex> lock(links_mutex);
  if (links.attention) links.attention();
}

void WindowCore::KeyPressed(const KeyPress& press) {
  std::lock_guard<std::mutex> lock(links_mutex);
  // F9, F11 and F12 belong to the platform, whatever the modifiers; the
  // program never sees them.
  if (IsDisplayKey(press.key)) {
    if (!press.repeat && links.display_key) links.display_key(press.key);
    return;
  }
  if (links.keys) links.keys->OnKeyPress(press);
}

void WindowCore::AskToQuit() {
  std::lock_guard<std::mutex> lock(links_mutex);
  if (links.request_quit) links.request_quit();
}

void WindowCore::EndWaits() {
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    if (opening_) open_woken_ = true;
  }
  start_cv_.notify_all();
  done_cv_.notify_all();
}

}  // namespace spiral
