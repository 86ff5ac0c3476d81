// Runs of the built program for the tests, with fork and exec.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/test_support.h"

namespace spiral::testing {

// Starts the program under test as a child process, either waiting for it or leaving it running.
// The waiting form sends the child's error output to a temporary file and returns its text with
// the exit status; the other form returns the process id at once. Both build the argument array
// before the fork and set an alarm that carries over into the program.
RunResult RunSpiral(const std::vector<std::string>& args, int timeout_s) {
  return RunSpiralWith(args, nullptr, timeout_s);
}

// The hook runs in the child after the redirections and before exec, so process settings that
// survive exec, such as resource limits, reach the program.
RunResult RunSpiralWith(const std::vector<std::string>& args, const std::function<void()>& in_child,
                        int timeout_s) {
  const std::string err_path = TempPath(".err");
  std::vector<std::string> argv_s = {SPIRAL_BINARY};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_s.size() + 1);
  // These pointers refer into argv_s, which must stay alive and unchanged until execv.
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // A descriptor of 2 or below is itself a standard stream, so closing it would undo the setup.
    for (int fd : {in, out, err})
      if (fd > 2) close(fd);
    if (in_child) in_child();
    alarm(static_cast<unsigned>(timeout_s));  // SIGALRM ends a hung run
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // test process.
    _exit(127);
  }
  RunResult r;
  int status = 0;
  waitpid(pid, &status, 0);
  // A run ended by a signal, the alarm included, leaves the status at its initial value.
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  std::ifstream f(err_path);
  std::stringstream ss;
  ss << f.rdbuf();
  r.err = ss.str();
  std::remove(err_path.c_str());
  return r;
}

// The caller must reap the returned process. Unlike the waiting form, the child keeps the test's
// own output and error streams.
pid_t StartSpiral(const std::vector<std::string>& args, int timeout_s) {
  std::vector<std::string> argv_s = {SPIRAL_BINARY};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_s.size() + 1);
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    if (in > 2) close(in);
    alarm(static_cast<unsigned>(timeout_s));
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

}  // namespace spiral::testing
