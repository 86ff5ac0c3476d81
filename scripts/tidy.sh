#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over the project's own
# sources (the program, its tests, benchmarks, tools and fuzz targets).
# Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-tidy
# Configured only, with clang, for its compile commands, warnings as
# errors: a compiler warning fails the run as a finding does. The generated
# font table is not the project's code and is left out.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSPIRAL_BUILD_FUZZ=ON \
  -DSPIRAL_WARNINGS_AS_ERRORS=ON >/dev/null
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
mapfile -t files < <(git ls-files 'app/*.cpp' 'services/*.cpp' 'platform/*.cpp' 'tests/*.cpp' \
                                  'bench/*.cpp' 'tools/*.cpp')
run-clang-tidy -quiet -p "$build" -j "$jobs" "${files[@]}"
