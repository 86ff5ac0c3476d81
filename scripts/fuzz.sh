#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it for a while.
#   scripts/fuzz.sh TARGET SECONDS [LIBFUZZER OPTIONS...]
# TARGET is reader, editor, picture or keys. The build goes to build-fuzz/,
# with the whole project instrumented and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors. New inputs are kept in build-fuzz/corpus/TARGET
# (the committed seeds in tests/fuzz/corpus/TARGET are only read); an input
# that breaks the target's contract is saved as build-fuzz/artifacts/TARGET-*
# and the script fails. Extra options go to libFuzzer, for example -jobs=4
# -workers=4 for a long run on several cores.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 2 ]]; then
  echo "usage: scripts/fuzz.sh reader|editor|picture|keys SECONDS [libFuzzer options]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
case "$target" in
  reader) max_len=300 ;;
  editor) max_len=1200 ;;
  picture) max_len=4 ;;
  keys) max_len=300 ;;
  *)
    echo "fuzz.sh: unknown target '$target' (reader, editor, picture or keys)" >&2
    exit 2
    ;;
esac

build=build-fuzz
# Edge coverage only: tracing every comparison makes the editor's redraw
# loops three times slower, and the dictionaries give the few keywords that
# comparisons would otherwise find.
flags="-O2 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"
flags+=" -fno-sanitize-recover=all -fno-sanitize-coverage=trace-cmp"
# Several runs may start at once: one configures and builds at a time.
mkdir -p "$build"
exec 9>"$build/.lock"
flock 9
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DSPIRAL_BUILD_FUZZ=ON -DSPIRAL_BUILD_TESTS=OFF -DSPIRAL_BUILD_BENCH=OFF \
  -DSPIRAL_WITH_SDL=OFF -DSPIRAL_WARNINGS_AS_ERRORS=ON >/dev/null
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake --build "$build" --target "fuzz_$target" -j "$jobs"
exec 9>&-

corpus=$build/corpus/$target
mkdir -p "$corpus" "$build/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
dict=()
if [[ -f tests/fuzz/$target.dict ]]; then dict=(-dict="tests/fuzz/$target.dict"); fi
exec "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
  -artifact_prefix="$build/artifacts/$target-" "$@" \
  "$corpus" "tests/fuzz/corpus/$target"
