#!/usr/bin/env bash
# The spiral in a web page.
#   scripts/web.sh build          builds the page into build-web/page/
#   scripts/web.sh serve [PORT]   serves it on 127.0.0.1, cross-origin isolated,
#                                 and prints the address
# SPIRAL_WEB_DIR puts the build somewhere else than build-web/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${SPIRAL_WEB_DIR:-build-web}")
# Emscripten's own JavaScript steps find their modules among Debian's.
export NODE_PATH=/usr/share/nodejs

build() {
  for tool in emcmake g++ pkg-config cmake ninja; do
    command -v "$tool" >/dev/null || { echo "web.sh: $tool is missing; run scripts/deps.sh --web" >&2; exit 1; }
  done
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
  # emcmake's default emulator flag is one that Node 20 refuses; nothing
  # runs under it, but it must be valid.
  emcmake cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSPIRAL_FONT_TOOL="$out/host/psf2cpp" -DSPIRAL_ICON_TOOL="$out/host/make_icons" \
    -DCMAKE_CROSSCOMPILING_EMULATOR=node >/dev/null
  cmake --build "$out/cmake"
  rm -rf "$out/page"
  cp -r "$out/cmake/page" "$out/page"
  echo "web.sh: the page is in $out/page/" >&2
}

case "${1:-}" in
  build) build ;;
  serve)
    [[ -f "$out/page/index.html" ]] || build
    exec node scripts/serve_page.mjs "$out/page" "${2:-8080}"
    ;;
  *)
    echo "usage: scripts/web.sh build | serve [PORT]" >&2
    exit 2
    ;;
esac
