// The program as a process: the signals its caller ignored, how early it
// takes the termination signals, and what it says when a thread cannot be
// had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/native/stderr_capture.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::RunResult;
using testing::RunSpiralWith;
using testing::TempPath;

// The signal mask line NAME ("SigBlk", "SigIgn") of process pid.
unsigned long long SignalLine(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  unsigned long long bits = 0;
  while (std::getline(status, line))
    if (line.rfind(name + ":", 0) == 0)
      bits = std::stoull(line.substr(name.size() + 1), nullptr, 16);
  return bits;
}

unsigned long long Bit(int sig) {
  return 1ull << (sig - 1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Process, SignalsIgnoredAtStartStayIgnored) {
  // Each case: the signal the caller ignores, the one sent once the program
  // runs, and how the run ends: by its key script's F10, or asked to end.
  struct Case {
    int ignored, sent;
    const char* ended;
  } cases[] = {
      {SIGHUP, SIGHUP, "F10"},
      {SIGINT, SIGINT, "F10"},
      {SIGHUP, SIGINT, "asked to end"},
      {SIGINT, SIGTERM, "asked to end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ignored " + std::to_string(c.ignored) + ", sent " + std::to_string(c.sent));
    const std::string report = TempPath(".json");
    const pid_t pid = fork();
    if (pid == 0) {
      // Ignored by a shell, as nohup or a shell's background job has it: a
      // sanitizer's runtime in this process would keep a handler of its own
      // in the ignored one's place.
      alarm(30);
      const std::string script = "trap '' " + std::to_string(c.ignored) + "; exec \"$0\" \"$@\"";
      execl("/bin/sh", "sh", "-c", script.c_str(), SPIRAL_BINARY, "--headless", "--keys",
            "5{Enter}{wait 700}{F10}", "--report", report.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The program has taken the signals once SIGTERM is blocked.
    bool running = false;
    for (int i = 0; i < 2000 && !running; ++i) {
      running = ReadAll("/proc/" + std::to_string(pid) + "/comm") == "spiral\n" &&
                (SignalLine(pid, "SigBlk") & Bit(SIGTERM)) != 0;
      if (!running) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(running);
    EXPECT_NE(SignalLine(pid, "SigIgn") & Bit(c.ignored), 0u) << "no longer ignored";
    kill(pid, c.sent);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadAll(report).find(std::string("\"ended\": \"") + c.ended + "\""),
              std::string::npos)
        << ReadAll(report);
    std::remove(report.c_str());
  }
}

TEST(Process, TerminationSignalsAreBlockedBeforeTheLibrariesStart) {
  // A library preloaded into the program looks at the signal mask as it
  // starts, before the C++ library does: a SIGTERM then is taken as a
  // request to end, not the end of the process.
  const std::string probe = TempPath(".txt");
  const RunResult r = RunSpiralWith({"--headless", "--count", "1", "--frames", "0"}, [&probe] {
    setenv("LD_PRELOAD", SPIRAL_MASK_PROBE, 1);
    setenv("SPIRAL_MASK_PROBE", probe.c_str(), 1);
    // A sanitizer's runtime wants to be the first library; it is, but for
    // the probe.
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(probe), "1");
  std::remove(probe.c_str());
}

TEST(Process, StandardErrorCaptureHoldsOnlyWhatIsNotTheProgramsOwn) {
  // Standard error into a file for the test; a capture on it, while
  // another thread says something of the program's own and a library
  // complains; then a second capture given back as the process ends.
  const std::string path = TempPath(".txt");
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  std::fflush(stderr);
  const int real = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);
  StderrCapture capture;
  capture.Begin();
  const bool active = capture.Active();
  std::thread([] { std::fputs("spiral: said meanwhile\n", stderr); }).join();
  std::fputs("a library's complaint\n", stderr);
  // The program's line is out while the capture is still on.
  std::string before_end;
  for (int i = 0; i < 500 && before_end.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    before_end = ReadAll(path);
  }
  const std::string held = capture.End();
  StderrCapture left;
  left.Begin();
  std::fputs("spiral: the last line\nmore complaints\n", stderr);
  StderrCapture::GiveBack();
  const std::string left_held = left.End();
  std::fputs("spiral: after\n", stderr);
  std::fflush(stderr);
  dup2(real, STDERR_FILENO);
  close(real);
  EXPECT_TRUE(active);
  EXPECT_EQ(before_end, "spiral: said meanwhile\n");
  EXPECT_EQ(held, "a library's complaint\n");
  EXPECT_EQ(left_held, "") << "given back: nothing is held";
  EXPECT_EQ(ReadAll(path), "spiral: said meanwhile\nspiral: the last line\nspiral: after\n");
  std::remove(path.c_str());
}

TEST(Process, AThreadThatCannotBeHadIsNamed) {
#if defined(SPIRAL_SANITIZED)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address space limit";
#else
  // Threads' stacks as large as the stack limit, which the address space
  // limit cannot hold: the first thread the program starts cannot be had.
  const RunResult r = RunSpiralWith({"--headless", "--count", "5", "--frames", "3"}, [] {
    const rlimit stack{4000ull << 20, 4000ull << 20};
    const rlimit space{3000ull << 20, 3000ull << 20};
    setrlimit(RLIMIT_STACK, &stack);
    setrlimit(RLIMIT_AS, &space);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("spiral: cannot go on: no thread for the ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(": no memory for its 4000 MB stack ("), std::string::npos) << r.err;
#endif
}

}  // namespace
}  // namespace spiral
