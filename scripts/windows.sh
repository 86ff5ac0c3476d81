#!/usr/bin/env bash
# spiral for 64-bit Windows, cross-built with MinGW-w64.
#   scripts/windows.sh build   builds build-win/spiral.exe and the download:
#                              build-win/spiral-VERSION-win64.zip and the
#                              installer build-win/spiral-VERSION-win64.exe
#   scripts/windows.sh test    builds the Windows unit tests and runs them
#                              under Wine, compares the program's screens
#                              with the Linux program's (build/app/spiral, or
#                              SPIRAL_LINUX_BINARY), ends a run with Ctrl+C,
#                              installs, runs and uninstalls the
#                              installer's program, and types into the
#                              window and grabs it under Xvfb
# Both install what is missing first (scripts/deps.sh --windows).
# SPIRAL_WIN_DIR puts the build somewhere else than build-win/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${SPIRAL_WIN_DIR:-build-win}")
export SPIRAL_WIN_DIR="$out"
jobs=${SPIRAL_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}

# Wine's own files live in the build folder, made once: the first start
# (wineboot) takes a while. Its messages say nothing about the program.
export WINEPREFIX="$out/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start_wine() {
  mkdir -p "$out"
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "windows.sh: setting up Wine in $WINEPREFIX" >&2
    wineboot -i >/dev/null 2>&1
  fi
  # One server for all the runs, ended when this script ends, and Wine's
  # own services started once by a run that writes nowhere: the services
  # live on and would hold on to the output of the run that started them,
  # keeping a test's pipes open after the test.
  wineserver -p 60 >/dev/null 2>&1 </dev/null || true
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  wineboot >/dev/null 2>&1 </dev/null
}

configure() {
  scripts/deps.sh --windows
  # The font converter and the icon maker run on this machine during the
  # build.
  mkdir -p "$out/host"
  if [[ ! -x "$out/host/psf2cpp" || tools/psf2cpp.cpp -nt "$out/host/psf2cpp" ]]; then
    g++ -std=c++20 -O2 tools/psf2cpp.cpp -lz -o "$out/host/psf2cpp"
  fi
  local icon_sources=(tools/make_icons.cpp services/circles.h platform/frame/frame.h)
  if [[ ! -x "$out/host/make_icons" ||
        -n $(find "${icon_sources[@]}" -newer "$out/host/make_icons") ]]; then
    # shellcheck disable=SC2046  # pkg-config's flags are separate words
    g++ -std=c++20 -O2 -I. tools/make_icons.cpp $(pkg-config --cflags --libs libpng) \
      -o "$out/host/make_icons"
  fi
  cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPIRAL_WITH_SDL=OFF -DSPIRAL_BUILD_BENCH=OFF \
    -DSPIRAL_BUILD_TESTS=ON \
    -DSPIRAL_WINDOWS_SOURCES="$out/sources" \
    -DSPIRAL_FONT_TOOL="$out/host/psf2cpp" -DSPIRAL_ICON_TOOL="$out/host/make_icons" >/dev/null
}

build() {
  configure
  cmake --build "$out/cmake" -j "$jobs" --target spiral
  cp "$out/cmake/app/spiral.exe" "$out/spiral.exe"
  # What a Windows user downloads: a zip and an installer.
  rm -rf "$out/package"
  cpack --config "$out/cmake/CPackConfig.cmake" -B "$out/package" >/dev/null
  cp "$out"/package/spiral-*-win64.zip "$out"/package/spiral-*-win64.exe "$out/"
  echo "windows.sh: the program is $out/spiral.exe, the download" \
       "$(cd "$out" && echo spiral-*-win64.zip) and $(cd "$out" && echo spiral-*-win64.exe)" >&2
}

run_tests() {
  build
  start_wine
  # Building the tests lists them, which runs them under Wine.
  cmake --build "$out/cmake" -j "$jobs"
  ctest --test-dir "$out/cmake" --output-on-failure -j "$jobs"
  local linux=${SPIRAL_LINUX_BINARY:-build/app/spiral}
  if [[ ! -x "$linux" ]]; then
    echo "windows.sh: $linux is missing: build the Linux program first" >&2
    exit 1
  fi
  rm -rf "$out/screens"
  python3 tests/windows/same_screens.py "$linux" "$out/spiral.exe" "$out/screens"
  tests/windows/console_break_test.sh "$out/spiral.exe" "$out/console-break"
  tests/windows/installer_test.sh "$(echo "$out"/spiral-*-win64.exe)" "$(echo "$out"/spiral-*-win64.zip)"
  # Last: it restarts Wine's server on an X server of its own. The Linux
  # build's wm_close is its close button.
  local wm_close=${SPIRAL_WM_CLOSE:-build/tests/wm_close}
  if [[ ! -x "$wm_close" ]]; then
    echo "windows.sh: $wm_close is missing: build the Linux tests first" >&2
    exit 1
  fi
  tests/windows/window_test.sh "$out/spiral.exe" "$wm_close"
}

case "${1:-}" in
  build) build ;;
  test) run_tests ;;
  *)
    echo "usage: scripts/windows.sh build | test" >&2
    exit 2
    ;;
esac
