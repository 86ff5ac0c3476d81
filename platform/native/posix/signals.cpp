#include "platform/native/signals.h"

#include <pthread.h>
#include <signal.h>

namespace spiral {
namespace {

// SIGUSR2 only wakes the watcher when the program ends.
sigset_t WatchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGUSR2);
  return set;
}

}  // namespace

void SignalWatcher::BlockTerminationSignals() {
  // A write to a closed pipe fails with EPIPE where it is made, instead of
  // ending the program before its end has run.
  signal(SIGPIPE, SIG_IGN);
  sigset_t set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatcher::SignalWatcher(std::function<void()> on_signal) {
  thread_ = std::thread([on_signal = std::move(on_signal)] {
    sigset_t set = WatchedSignals();
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      if (sig == SIGUSR2) return;
      on_signal();
    }
  });
}

SignalWatcher::~SignalWatcher() {
  pthread_kill(thread_.native_handle(), SIGUSR2);
  thread_.join();
}

}  // namespace spiral
