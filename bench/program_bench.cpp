// The whole program, headless, as a separate process: start-up, the prompt
// typed by a key script, and a fixed number of frames at 400 points.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_failures.h"

extern char** environ;

namespace {

constexpr int kPoints = 400;

// Runs the program to its end; the wall time from spawn to exit, or a
// negative value if it could not be run or did not end with status 0.
double RunProgramSeconds(long frames) {
  std::vector<std::string> args = {SPIRAL_BINARY, "--headless", "--keys",
                                   "400{Enter}",  "--frames",   std::to_string(frames)};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

void BM_Program400(benchmark::State& state) {
  const long frames = state.range(0);
  for (auto _ : state) {
    const double seconds = RunProgramSeconds(frames);
    if (seconds < 0) {
      spiral::bench::NoteBenchFailure();
      state.SkipWithError("the program did not run to a normal end");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * frames * kPoints);
  state.SetLabel("point steps, start-up included");
}
BENCHMARK(BM_Program400)->Arg(40000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
