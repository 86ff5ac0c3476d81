// The bare kernel's event check slow path, in a file of its own so that the
// kernel is compiled without seeing what it does, as the program's checks
// are compiled without seeing the dispatcher.
#include <atomic>

#include "bench/kernel/bare_kernel.h"

namespace spiral::bench {

uint32_t g_kernel_activity = 0;
std::atomic<uint64_t> g_kernel_slow_checks{0};

void KernelCheckSlow() {
  if (__atomic_exchange_n(&g_kernel_activity, 0, __ATOMIC_ACQUIRE) != 0)
    g_kernel_slow_checks.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace spiral::bench
