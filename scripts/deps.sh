#!/usr/bin/env bash
# Installs the Debian packages spiral needs that are missing.
#   scripts/deps.sh          to build and run
#   scripts/deps.sh --test   to build and run every test as well
#   scripts/deps.sh --web    to build the web page (scripts/web.sh)
set -euo pipefail

usage() { echo "usage: scripts/deps.sh [--test] [--web]" >&2; exit 2; }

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

for arg in "$@"; do
  case "$arg" in
    --test) packages+=("${test_packages[@]}" "${web_packages[@]}" chromium) ;;
    --web) packages+=("${web_packages[@]}") ;;
    *) echo "scripts/deps.sh: unknown argument '$arg'" >&2; usage ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
# Another install may be running (an update at boot): wait for its lock
# instead of failing.
apt=(apt-get -o DPkg::Lock::Timeout=600)
"${sudo[@]}" "${apt[@]}" update -qq
"${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" </dev/null
