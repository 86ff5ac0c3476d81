// A benchmark that cannot give a figure it can stand by (a failed self-check,
// a program that did not end normally) says so here as well as through
// SkipWithError, so that the benchmark run ends with a non-zero status.
#pragma once

#include <atomic>

namespace spiral::bench {

inline std::atomic<bool> g_bench_failed{false};

inline void NoteBenchFailure() {
  g_bench_failed.store(true);
}

}  // namespace spiral::bench
