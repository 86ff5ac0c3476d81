// The benchmark driver: the usual console table, followed by the speed of
// the program and of a frame relative to the bare kernel, in point steps a
// second. The program should reach the kernel's speed.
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
      Rate& rate = rates_[run.run_name.function_name];
      if (repeated || !rate.from_median) rate = Rate{it->second.value, repeated};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto kernel = rates_.find("BM_BareKernel400");
    if (kernel == rates_.end() || kernel->second.value <= 0) return;
    for (const char* name : {"BM_Program400", "BM_Frame400"}) {
      const auto it = rates_.find(name);
      if (it == rates_.end()) continue;
      char line[128];
      std::snprintf(line, sizeof line,
                    "%-14s / BM_BareKernel400 = %.3f  (point steps/s, target >= 1.0)\n", name,
                    it->second.value / kernel->second.value);
      GetOutputStream() << line;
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
