// Preloaded into the program by a test: at its start-up, before the C++
// library's, writes into the file SPIRAL_MASK_PROBE whether SIGTERM is
// blocked ("1") or not ("0") by then.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void ProbeMask(void) {
  const char* path = getenv("SPIRAL_MASK_PROBE");
  if (!path) return;
  sigset_t mask;
  sigprocmask(SIG_BLOCK, NULL, &mask);
  FILE* out = fopen(path, "w");
  if (!out) return;
  fputs(sigismember(&mask, SIGTERM) == 1 ? "1" : "0", out);
  fclose(out);
}
