// The benchmark driver: the usual console table, followed by the speed of
// the program and of a frame relative to the bare kernels, in point steps a
// second: to the kernel that checks before every statement step, and to
// the one that makes no checks at all, the floor of checking less.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_failures.h"

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const auto it = run.counters.find("items_per_second");
      if (it == run.counters.end()) continue;
      // One figure per benchmark: the median when repeated, else the run.
      const bool repeated = run.run_type == Run::RT_Aggregate;
      if (repeated && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      Rate& rate = rates_[name];
      if (repeated || !rate.from_median) rate = Rate{it->second.value, repeated};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    // Each of the program's figures beside the kernels' over the same frames.
    // The last pairs: how far the no-check kernel's floor lies below the
    // floor of the program's own strategy (no checks, the reuse in full),
    // the most the program can lead that kernel by.
    const struct {
      const char* program;
      const char* kernels[3];
    } pairs[] = {
        {"BM_Frame400", {"BM_NoCheckKernel400", "BM_BareKernel400"}},
        {"BM_Program400/40000",
         {"BM_NoCheckKernelRun400/40000", "BM_BareKernelRun400/40000",
          "BM_ReuseKernelRun400/40000"}},
        {"BM_Program400/100000",
         {"BM_NoCheckKernelRun400/100000", "BM_BareKernelRun400/100000",
          "BM_ReuseKernelRun400/100000"}},
        {"BM_ReuseKernelRun400/40000", {"BM_NoCheckKernelRun400/40000"}},
        {"BM_ReuseKernelRun400/100000", {"BM_NoCheckKernelRun400/100000"}},
    };
    for (const auto& pair : pairs) {
      const auto it = rates_.find(pair.program);
      if (it == rates_.end()) continue;
      for (const char* kernel_name : pair.kernels) {
        if (kernel_name == nullptr) continue;
        const auto kernel = rates_.find(kernel_name);
        if (kernel == rates_.end() || kernel->second.value <= 0) continue;
        char line[160];
        std::snprintf(line, sizeof line, "%-27s / %-29s = %.3f  (point steps/s)\n", pair.program,
                      kernel_name, it->second.value / kernel->second.value);
        GetOutputStream() << line;
      }
    }
    GetOutputStream().flush();
  }

 private:
  struct Rate {
    double value = 0;
    bool from_median = false;
  };
  std::map<std::string, Rate> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  // Another output format asked for: leave the output to the library.
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.starts_with("--benchmark_format=") && a != "--benchmark_format=console") console = false;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!console) {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return spiral::bench::g_bench_failed ? 1 : 0;
  }
  RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                               : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (spiral::bench::g_bench_failed) {
    std::fprintf(stderr, "spiral_bench: a benchmark failed its check (see above)\n");
    return 1;
  }
  return 0;
}
