#!/usr/bin/env bash
# spiral for 64-bit Windows, cross-built with MinGW-w64.
#   scripts/windows.sh build   builds build-win/spiral.exe
# SPIRAL_WIN_DIR puts the build somewhere else than build-win/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${SPIRAL_WIN_DIR:-build-win}")
export SPIRAL_WIN_DIR="$out"

build() {
  # The compilers, Wine and the sources of libpng and giflib.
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
    -DSPIRAL_BUILD_TESTS=OFF -DSPIRAL_WINDOWS_SOURCES="$out/sources" \
    -DSPIRAL_FONT_TOOL="$out/host/psf2cpp" -DSPIRAL_ICON_TOOL="$out/host/make_icons" >/dev/null
  cmake --build "$out/cmake" -j "${SPIRAL_JOBS:-4}"
  cp "$out/cmake/app/spiral.exe" "$out/spiral.exe"
  echo "windows.sh: the program is $out/spiral.exe" >&2
}

case "${1:-}" in
  build) build ;;
  *)
    echo "usage: scripts/windows.sh build" >&2
    exit 2
    ;;
esac
