#include "platform/native/signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <stdexcept>
#include <system_error>

#include "platform/native/process.h"

namespace spiral {
namespace {

constexpr int kTerminationSignals[] = {SIGHUP, SIGINT, SIGTERM};

// Set once, by the first BlockTerminationSignals, before any thread is
// started; read by the watcher.
std::atomic<bool> blocked{false};
std::atomic<unsigned> ignored_at_start{0};  // bit n: kTerminationSignals[n]

// The termination signals the watcher takes: those that were not ignored
// when the program started. SIGUSR2 only wakes the watcher when the
// program ends.
sigset_t WatchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  const unsigned ignored = ignored_at_start.load();
  for (unsigned i = 0; i < std::size(kTerminationSignals); ++i)
    if (!(ignored & (1u << i))) sigaddset(&set, kTerminationSignals[i]);
  sigaddset(&set, SIGUSR2);
  return set;
}

}  // namespace

void SignalWatcher::BlockTerminationSignals() {
  if (blocked.exchange(true)) return;
  // A signal the caller ignored (nohup's SIGHUP, the SIGINT of a shell's
  // background job) stays ignored: a blocked signal is kept pending even
  // when ignored, and the watcher would take it as a request to end.
  unsigned ignored = 0;
  for (unsigned i = 0; i < std::size(kTerminationSignals); ++i) {
    struct sigaction action {};
    if (sigaction(kTerminationSignals[i], nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
      ignored |= 1u << i;
  }
  ignored_at_start = ignored;
  // A write to a closed pipe fails with EPIPE where it is made, instead of
  // ending the program before its end has run.
  signal(SIGPIPE, SIG_IGN);
  sigset_t set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatcher::SignalWatcher(std::function<void()> on_signal) {
  try {
    thread_ = std::thread([on_signal = std::move(on_signal)] {
      sigset_t set = WatchedSignals();
      for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        if (sig == SIGUSR2) return;
        on_signal();
      }
    });
  } catch (const std::system_error& e) {
    throw std::runtime_error(ThreadFailure("the signals", e));
  }
}

SignalWatcher::~SignalWatcher() {
  pthread_kill(thread_.native_handle(), SIGUSR2);
  thread_.join();
}

}  // namespace spiral
