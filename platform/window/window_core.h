// What a desktop window backend does the same way on every system, on the
// main thread's side: opening and closing the window's own thread (the
// handshake with it, and the thread left running when it does not answer),
// handing the screen over to it, and the links to the services. The system's
// own part (the window thread's work, how word is sent to it) is the
// backend's, through the virtual functions below.
//
// All window work happens on the window thread: the window is made, drawn,
// fed its events and destroyed there. The main thread waits for it only at
// Open and Close (and for a pointer swap at a hand-over). Once a refresh
// period the window thread asks for the screen, and the main thread hands
// over a copy of it, which the window thread shows, so that the frame loop
// pays only for a comparison and a copy of the attribute buffer a few dozen
// times a second. Key presses and the window closing go straight from the
// window thread to the services, which accept them from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/keys.h"
#include "platform/timing/waiter.h"
#include "platform/window/snapshot.h"

namespace spiral {

class WindowCore {
 public:
  WindowCore() = default;
  virtual ~WindowCore() = default;
  WindowCore(const WindowCore&) = delete;
  WindowCore& operator=(const WindowCore&) = delete;

  static constexpr int kDefaultIntervalMs = 16;   // about 60 presents a second
  static constexpr int kShortestIntervalMs = 15;  // never more than about 70

  static uint64_t NowUs();
  static uint64_t NowMs();

  // Main thread.
  // Starts the window thread and waits, bounded, for the window to open.
  bool Open(std::string* why);
  // Stops the window thread and waits for it a moment.
  void Close();
  // Leaves the window thread running, unwaited for.
  void Abandon();
  // The window is open no more, if it was: whether it was.
  bool Closing();
  void Bind(const BackendLinks& new_links);
  // The event check's slow path, after the window thread asked for the
  // screen.
  void Service();
  // What was typed or changed since the last hand-over is shown before the
  // main thread sleeps.
  void HandOverBeforeWait();
  bool abandoned() const { return abandoned_; }
  bool open() const { return open_; }

  Waiter waiter;  // the waits of the main thread

  // Any thread.
  void Wake();
  void PressDisplayKey(Key key);

  // What the core sends to the window thread, in the order in which a
  // backend lists its own codes for them.
  enum class Message { kFrame, kStop, kF11, kF12 };

 protected:
  // The system's own part.
  // Any thread: false if the window is not there to take it.
  virtual bool Post(Message message) = 0;
  // Main thread, before the window thread starts: false, and why, if it
  // cannot.
  virtual bool Prepare(std::string* why) = 0;
  // Main thread: the window did not open in time, and its thread is left.
  virtual void OpenGivenUp() {}
  // Main thread: the window is open.
  virtual void Opened() {}
  // Main thread, at Close: the window thread can no longer end, so that
  // Close does not wait for it.
  virtual bool ThreadStuck() const { return false; }
  // Window thread: the window is made; then the loop runs until stop; then
  // the window is taken down, unless it is left to the process's end (false),
  // when the thread is not said to be done.
  virtual bool StartUp(std::string* why) = 0;
  virtual void Loop() = 0;
  virtual bool ShutDown() = 0;

  // Window thread.
  // Has the event check's slow path call Service, which hands over the
  // screen if it changed.
  void AskForScreen();
  // A key pressed in the window, for the services.
  void KeyPressed(const KeyPress& press);
  // The user asked to end (the close button).
  void AskToQuit();
  // Has take(&pending) take the newest frame handed over, if one came
  // since the last take; whether one came.
  template <typename Take>
  bool TakePending(Take take) {
    std::lock_guard<std::mutex> lock(frame_mutex_);
    if (!pending_full_) return false;
    take(&pending_);
    pending_full_ = false;
    return true;
  }
  // Any thread: the main thread's waits for the window thread, at Open and
  // Close, end now (the window thread can go no further).
  void EndWaits();

  // Set by Bind on the main thread, used by the window thread.
  std::mutex links_mutex;
  BackendLinks links;  // under links_mutex

  std::atomic<bool> frame_sent{false};  // a frame message is on its way
  std::atomic<bool> stop{false};
  std::atomic<int> interval_ms{kDefaultIntervalMs};
  // Something may have changed the screen since the last hand-over.
  std::atomic<bool> changed{true};

 private:
  void Run();  // the window thread
  void HandOver(const FrameView& frame);

  // Main thread only.
  std::atomic<bool> open_{false};  // also read by PressDisplayKey, any thread
  bool abandoned_ = false;         // the window thread was left running
  std::thread thread_;
  Snapshot sent_;  // the screen as last handed over
  bool sent_valid_ = false;
  uint64_t last_handover_ms_ = 0;

  // Start-up and end, from the window thread.
  enum class Start { kPending, kUp, kFailed };
  std::mutex start_mutex_;
  std::condition_variable start_cv_;
  std::condition_variable done_cv_;
  bool open_woken_ = false;  // Wake during Open: the program is asked to end, under start_mutex_
  bool opening_ = false;     // under start_mutex_
  Start start_ = Start::kPending;  // under start_mutex_
  std::string start_error_;        // why start-up failed, under start_mutex_
  bool thread_done_ = false;       // the window thread has finished, under start_mutex_

  // The hand-over of frames.
  std::mutex frame_mutex_;
  std::unique_ptr<Snapshot> pending_ = std::make_unique<Snapshot>();  // under frame_mutex_
  bool pending_full_ = false;                                         // under frame_mutex_
};

}  // namespace spiral
