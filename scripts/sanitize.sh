#!/usr/bin/env bash
# Builds the program and its tests with sanitizers and runs the tests.
#   scripts/sanitize.sh asan   AddressSanitizer, LeakSanitizer and
#                              UndefinedBehaviorSanitizer
#   scripts/sanitize.sh tsan   ThreadSanitizer
# Each has its own build folder (build-asan/, build-tsan/), built with clang
# at -O1, warnings as errors, and runs every test but the two that rebuild
# the project without the sanitizers. Any report fails the run:
# UndefinedBehaviorSanitizer does not recover, and the others stop the
# process they find a fault in.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-}
case "$kind" in
  asan)
    flags="-fsanitize=address,undefined -fno-sanitize-recover=all"
    ;;
  tsan)
    flags="-fsanitize=thread"
    ;;
  *)
    echo "usage: scripts/sanitize.sh asan|tsan" >&2
    exit 2
    ;;
esac
flags="-O1 -g -fno-omit-frame-pointer $flags"
build=build-$kind
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DSPIRAL_BUILD_BENCH=OFF -DSPIRAL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$jobs"

# The window test's leak in the system's D-Bus library is not ours.
supp=$PWD/tests/e2e/lsan.supp
# A report ends the process with a status of its own, which the program
# never uses (1 would pass for its fatal error).
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:exitcode=86
export LSAN_OPTIONS=suppressions=$supp:print_suppressions=0:exitcode=86
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86
# The program may end without joining a thread held in the system's
# libraries (a lost or frozen display): that is no race, so thread leaks
# at exit are not reported.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:exitcode=86:report_thread_leaks=0
# Every test runs but NoWindowBuild and WebPage, which build the project
# again without the sanitizers (without SDL, and with emscripten) and so
# check nothing here, and the million frames of LongRun, whose code the
# shorter whole-frame tests run as well. Under ThreadSanitizer the ones that matter are those
# that run the program (its clock, key script player and signal watcher are
# threads of their own, and so is the window's), and the rest cost little.
# One test at a time: the window test's waits are timed, and a program
# slowed by a sanitizer must not compete with a build for the cores.
ctest --test-dir "$build" --output-on-failure -E '^(NoWindowBuild|WebPage|LongRun\..*)$'
