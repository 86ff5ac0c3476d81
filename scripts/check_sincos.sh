#!/usr/bin/env bash
# Compares SinCos (services/sincos.h) with MPFR for every one of the 2^32
# singles, on every core, and prints how many differ (0, or it fails), how
# many took each path, and the time. Needs the test packages
# (scripts/deps.sh --test).
#   scripts/check_sincos.sh [BUILD_DIR [THREADS [HARD_FILE]]]
# BUILD_DIR (default build) is configured if it is not yet; HARD_FILE
# receives the arguments that needed the accurate path. Taking a processor
# set (taskset -c 8-14 scripts/check_sincos.sh build 7) keeps it off the
# others.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
threads=${2:-$(nproc)}
hard=${3:-}
[[ -f "$build/CMakeCache.txt" ]] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target sincos_check
exec "$build/tests/sincos_check" all "$threads" ${hard:+"$hard"}
