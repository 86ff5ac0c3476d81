// The console's Ctrl+C, Ctrl+Break and close, and the system's logoff and
// shutdown, as a request to end. The system calls the handler on a thread of
// its own; from the start of the program (BlockTerminationSignals) it takes
// them all, and a request that comes before the watcher exists is kept for
// it, as a blocked signal is kept on POSIX systems.
#include "platform/native/signals.h"

#include <windows.h>

#include <mutex>
#include <utility>

namespace spiral {
namespace {

std::mutex handler_mutex;
std::function<void()>* watcher = nullptr;  // the watcher's callback, if one watches
bool pending = false;                      // a request no watcher has taken yet

BOOL WINAPI OnConsoleEvent(DWORD event) {
  {
    std::lock_guard<std::mutex> lock(handler_mutex);
    if (watcher)
      (*watcher)();
    else
      pending = true;
  }
  // For Ctrl+C and Ctrl+Break the program goes on to its end. For the
  // console's close, logoff and shutdown the system ends the process once
  // the handler returns: it does not, so that the program ends by its own
  // path (the system's own time limit still applies).
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void SignalWatcher::BlockTerminationSignals() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

SignalWatcher::SignalWatcher(std::function<void()> on_signal) {
  auto* callback = new std::function<void()>(std::move(on_signal));
  bool was_pending = false;
  {
    std::lock_guard<std::mutex> lock(handler_mutex);
    watcher = callback;
    was_pending = std::exchange(pending, false);
  }
  // A request that came before is taken on a thread, as a new one would be.
  if (was_pending) thread_ = std::thread([callback] { (*callback)(); });
}

SignalWatcher::~SignalWatcher() {
  if (thread_.joinable()) thread_.join();
  std::function<void()>* callback = nullptr;
  {
    std::lock_guard<std::mutex> lock(handler_mutex);
    callback = std::exchange(watcher, nullptr);
  }
  delete callback;
}

}  // namespace spiral
