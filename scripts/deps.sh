#!/usr/bin/env bash
# Installs the Debian packages spiral needs that are missing.
#   scripts/deps.sh          to build and run
#   scripts/deps.sh --test   to build and run every test as well
#   scripts/deps.sh --web    to build the web page (scripts/web.sh)
#   scripts/deps.sh --windows  to build the Windows program and its download,
#                            and run it and its tests under Wine
#                            (scripts/windows.sh)
set -euo pipefail

usage() { echo "usage: scripts/deps.sh [--test] [--web] [--windows]" >&2; exit 2; }

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev
          console-setup-linux libgtest-dev libbenchmark-dev
          # The Debian package's dependencies (dpkg-shlibdeps).
          dpkg-dev)
# --record: the animated GIF encoder.
packages+=(libgif-dev)
test_packages=(
  # The window tests run a real X server and type into the window; Mesa's
  # software OpenGL draws there for the checks of SDL's OpenGL renderer.
  xvfb xdotool imagemagick libx11-dev python3 libgl1 libglx-mesa0 libgl1-mesa-dri
  # The screensaver test runs the screensaver daemon itself.
  xscreensaver
  # The window tests under Wayland: a compositor nested in the X server, and
  # the decorations SDL draws there.
  weston libdecor-0-plugin-1-cairo
  # The format check.
  clang-format
  # SinCos against correctly rounded sines and cosines (tests/sincos_check.cpp).
  libmpfr-dev
  # The install test: the validators of what is installed, and lintian.
  desktop-file-utils appstream man-db lintian
  # Sanitizer builds, libFuzzer targets and clang-tidy (scripts/sanitize.sh,
  # scripts/fuzz.sh, scripts/tidy.sh); llvm has the symbolizer for reports.
  clang libclang-rt-14-dev clang-tidy llvm
)
# The web page: emscripten builds it, and its browser test drives Debian's
# Chromium from Node.js (the test's modules: tests/web/package-lock.json).
web_packages=(emscripten nodejs)
command -v npm >/dev/null || web_packages+=(npm)
# The Windows program: MinGW-w64's C++ compiler with POSIX threads, zlib for
# it, Wine to run it and its tests, NSIS for the installer, zip for the
# download; GoogleTest's sources are built for Windows with the tests.
windows_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine nsis zip
                  googletest cmake ninja-build dpkg-dev python3)
# The window's test under Wine: an X server of its own, typed at and grabbed
# (tests/windows/window_test.sh).
windows_packages+=(xvfb xdotool imagemagick)

windows=0
for arg in "$@"; do
  case "$arg" in
    --test) packages+=("${test_packages[@]}" "${web_packages[@]}" chromium) ;;
    --web) packages+=("${web_packages[@]}") ;;
    --windows) packages+=("${windows_packages[@]}"); windows=1 ;;
    *) echo "scripts/deps.sh: unknown argument '$arg'" >&2; usage ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}" >&2
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  # Another install may be running (an update at boot): wait for its lock
  # instead of failing.
  apt=(apt-get -o DPkg::Lock::Timeout=600)
  "${sudo[@]}" "${apt[@]}" update -qq
  "${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

# The Windows program's PNG and GIF libraries are built with it from
# Debian's source packages (cmake/WindowsLibraries.cmake). They are fetched
# here, once, into the Windows build's folder (SPIRAL_WIN_DIR, build-win/ by
# default), through apt with a source list of its own: the system's sources
# are left as they are, and apt checks the files against Debian's signed
# index.
if [[ $windows -eq 1 ]]; then
  top=$(cd "$(dirname "$0")/.." && pwd)
  sources=$(realpath -m "${SPIRAL_WIN_DIR:-$top/build-win}")/sources
  if [[ ! -f "$sources/ready" ]]; then
    echo "Fetching the sources of libpng and giflib into $sources" >&2
    rm -rf "$sources"
    mkdir -p "$sources/apt/lists/partial" "$sources/apt/cache/archives/partial"
    printf 'deb-src http://deb.debian.org/debian bookworm main\n' >"$sources/apt/sources.list"
    apt_src=(apt-get -qq -o Dir::Etc::sourcelist="$sources/apt/sources.list"
             -o Dir::Etc::sourceparts=- -o Dir::State::Lists="$sources/apt/lists"
             -o Dir::Cache="$sources/apt/cache" -o APT::Sandbox::User="$(id -un)")
    "${apt_src[@]}" update
    (cd "$sources" && "${apt_src[@]}" source --download-only libpng1.6 giflib)
    for dsc in "$sources"/libpng1.6_*.dsc "$sources"/giflib_*.dsc; do
      name=$(basename "$dsc"); name=${name%%_*}
      # apt has checked the files against the signed index; dpkg-source's
      # own check of the .dsc's signature, without Debian's keyring here,
      # only says it cannot, so its output is shown only on failure.
      log=$(cd "$sources" && dpkg-source -x "$dsc" "$name" 2>&1) || { echo "$log" >&2; exit 1; }
    done
    touch "$sources/ready"
  fi
fi
