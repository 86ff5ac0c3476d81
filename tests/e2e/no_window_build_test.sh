#!/usr/bin/env bash
# A build without the window backend: run without --headless, the program
# must end at once as a missing display does ("Illegal function call",
# status 1, with the reason), and --headless must still work.
#   no_window_build_test.sh SOURCE_DIR WORK_DIR
set -u
src=$1
work=$2
fail() { echo "FAIL: $*"; exit 1; }

cmake -S "$src" -B "$work" -G Ninja -DSPIRAL_WITH_SDL=OFF -DSPIRAL_BUILD_TESTS=OFF \
  -DSPIRAL_BUILD_BENCH=OFF >"$work.configure.log" 2>&1 || { cat "$work.configure.log"; fail "configure"; }
cmake --build "$work" --target spiral >"$work.build.log" 2>&1 || { cat "$work.build.log"; fail "build"; }
spiral=$work/app/spiral

timeout 10 "$spiral" </dev/null >/dev/null 2>"$work.err"
status=$?
[ "$status" -eq 1 ] || { cat "$work.err"; fail "status $status without --headless, expected 1"; }
grep -q "Illegal function call" "$work.err" || { cat "$work.err"; fail "no 'Illegal function call'"; }
grep -q "no window" "$work.err" || { cat "$work.err"; fail "the reason is not given"; }

timeout 20 "$spiral" --headless --keys '7{Enter}' --frames 5 </dev/null 2>"$work.err"
status=$?
[ "$status" -eq 0 ] || { cat "$work.err"; fail "headless run: status $status"; }
echo "ok"
