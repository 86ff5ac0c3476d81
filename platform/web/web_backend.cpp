#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/frame/colours.h"
#include "platform/frame/frame_scale.h"
#include "platform/web/page_address.h"
#include "platform/web/web_keys.h"

// The JavaScript end of each call is Module.page, set up by web/worker.js
// where the program runs in a worker, by web/page.js where it runs in the
// page.

EM_JS(int, spiral_page_open, (), { return Module.page.open() ? 1 : 0; });
// The frame as 640 x 480 pixels of red, green, blue and alpha bytes; 0 if
// the page is not ready for it, which only a frame that is not forced may
// find (the page is still showing the one before).
EM_JS(int, spiral_page_present, (const void* rgba, int force), {
  return Module.page.present(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4), force != 0) ? 1 : 0;
});
EM_JS(void, spiral_page_close, (), { Module.page.close(); });
EM_JS(void, spiral_page_beep, (int hz, int ms), { Module.page.beep(hz, ms); });
// The next key press from the page: its code and key strings into the
// buffers, Shift, Ctrl, Alt as 1, 2, 4 and an auto-repeat as 8; -1 if none.
EM_JS(int, spiral_page_next_key, (char* code, int code_size, char* key, int key_size), {
  const k = Module.page.nextKey();
  if (!k) return -1;
  stringToUTF8(k.code, code, code_size);
  stringToUTF8(k.key, key, key_size);
  return k.mods;
});
EM_JS(void, spiral_page_status, (double frames_begun, int waited, int paused),
      { Module.page.status(frames_begun, waited != 0, paused != 0); });
// The count the animation runs with, as the page's address writes it.
EM_JS(void, spiral_page_count, (const char* text), { Module.page.count(UTF8ToString(text)); });
EM_JS(void, spiral_page_ended, (int status, double frames_done),
      { Module.page.ended(status, frames_done); });
// The frame cap the page's control asks for, or -1 if it has not changed.
EM_JS(double, spiral_page_take_fps, (), { return Module.page.takeFps(); });
// Lets the page run, and sleeps up to ms milliseconds, less if a key
// comes. Where the program runs in a worker of its own (page_worker.js)
// the page runs beside it: the sleep blocks the worker and there is
// nothing to yield. Where it runs in the page itself (page_async.js, a
// build with ASYNCIFY) both return to the page's event loop.
extern "C" void spiral_page_yield();
extern "C" void spiral_page_sleep(double ms);

namespace spiral {
namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kYieldIntervalNs = 1000 * kMs / 60;  // about 60 yields a second
constexpr int64_t kPresentIntervalNs = 15 * kMs;       // no more presents than that
constexpr int kBeepHz = 800;
constexpr int kBeepMs = 150;

}  // namespace

void ReportEndToPage(int status, int64_t frames_done) {
  spiral_page_ended(status, static_cast<double>(frames_done));
}

bool WebBackend::Open(std::string* why) {
  if (!spiral_page_open()) {
    if (why) *why = "the page has no canvas with id \"screen\"";
    return false;
  }
  open_ = true;
  rgba_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  next_yield_ns_ = MonotonicNowNs() + kYieldIntervalNs;
  return true;
}

void WebBackend::Close() {
  if (!open_) return;
  // The last frame stays on the canvas.
  Present(MonotonicNowNs(), true);
  open_ = false;
  spiral_page_close();
}

bool WebBackend::Present(int64_t now_ns, bool force) {
  const int64_t begun =
      program_ != nullptr && program_->frames_begun ? program_->frames_begun() : 0;
  spiral_page_status(static_cast<double>(begun), waited_, paused_);
  // Once frames have begun the count is settled; the page's link names it.
  if (begun > 0 && !count_told_ && program_->point_count) {
    spiral_page_count(CountText(program_->point_count()).c_str());
    count_told_ = true;
  }
  if (!open_ || links_.frame.pixels == nullptr) return true;  // nothing to show
  if (!force && now_ns - last_present_ns_ < kPresentIntervalNs) return false;
  ExpandFrameScaled(links_.frame, RgbaColours(*links_.frame.palette), rgba_.data(),
                    kScreenWidth * 4, 1);
  if (!spiral_page_present(rgba_.data(), force)) return false;
  last_present_ns_ = now_ns;
  return true;
}

void WebBackend::TakeKeys() {
  char code[32];
  char key[32];
  for (;;) {
    const int mods = spiral_page_next_key(code, sizeof code, key, sizeof key);
    if (mods < 0) return;
    const KeyPress press =
        TranslateDomKey(code, key, static_cast<uint8_t>(mods & 7), (mods & 8) != 0);
    if (IsDisplayKey(press.key)) {
      if (!press.repeat && links_.display_key) links_.display_key(press.key);
    } else if (links_.keys != nullptr) {
      links_.keys->OnKeyPress(press);
    }
  }
}

void WebBackend::TakePageSettings() {
  const double fps = spiral_page_take_fps();
  if (fps >= 0 && program_ != nullptr && program_->set_frame_cap) program_->set_frame_cap(fps);
}

void WebBackend::Yield() {
  spiral_page_yield();
  TakePageSettings();
  TakeKeys();
  scheduler_.RunDue(MonotonicNowNs());
}

void WebBackend::Service() {
  const int64_t now = MonotonicNowNs();
  scheduler_.RunDue(now);
  TakeKeys();
  if (now < next_yield_ns_) return;
  Present(now, false);
  Yield();
  next_yield_ns_ = MonotonicNowNs() + kYieldIntervalNs;
}

void WebBackend::Wait(int timeout_ms) {
  waited_ = true;
  int64_t now = MonotonicNowNs();
  int64_t until = now + std::max(timeout_ms, 0) * kMs;
  // A frame held back by the present interval, or because the page still
  // shows the one before, goes out at the next Wait.
  if (!Present(now, false))
    until = std::min(until, std::max(last_present_ns_ + kPresentIntervalNs, now + kMs));
  until = std::min(until, scheduler_.RunDue(now));
  TakeKeys();
  if (!woken_ && until > now) {
    spiral_page_sleep(static_cast<double>(until - now) / kMs);
    TakePageSettings();
    TakeKeys();
    scheduler_.RunDue(MonotonicNowNs());
  } else {
    // Even without a sleep the page gets its turn, so that the program
    // never holds it for long.
    now = MonotonicNowNs();
    if (now >= next_yield_ns_) {
      Yield();
      next_yield_ns_ = MonotonicNowNs() + kYieldIntervalNs;
    }
  }
  woken_ = false;
}

void WebBackend::Poll() {
  if (links_.attention) links_.attention();
  // Frames vary from nanoseconds (no points) to tens of microseconds: the
  // count between polls doubles or halves until polls come about once a
  // millisecond.
  const int64_t now = MonotonicNowNs();
  const int64_t elapsed = now - last_poll_ns_;
  last_poll_ns_ = now;
  if (elapsed < 500000 && frames_between_polls_ < (1u << 24)) {
    frames_between_polls_ *= 2;
  } else if (elapsed > 2000000 && frames_between_polls_ > 1) {
    frames_between_polls_ /= 2;
  }
  frames_to_poll_ = frames_between_polls_;
}

void WebBackend::Beep() {
  spiral_page_beep(kBeepHz, kBeepMs);
}

}  // namespace spiral
