#!/usr/bin/env bash
# The spiral in a web page.
#   scripts/web.sh build          builds the page into build-web/page/
#   scripts/web.sh serve [PORT]   serves it on 127.0.0.1 and prints the address
# SPIRAL_WEB_DIR puts the build somewhere else than build-web/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${SPIRAL_WEB_DIR:-build-web}")
# Emscripten's own JavaScript steps find their modules among Debian's.
export NODE_PATH=/usr/share/nodejs

build() {
  for tool in emcmake g++ cmake ninja; do
    command -v "$tool" >/dev/null || { echo "web.sh: $tool is missing; run scripts/deps.sh --web" >&2; exit 1; }
  done
  # The font converter runs on this machine during the build.
  mkdir -p "$out/host"
  if [[ ! -x "$out/host/psf2cpp" || tools/psf2cpp.cpp -nt "$out/host/psf2cpp" ]]; then
    g++ -std=c++20 -O2 tools/psf2cpp.cpp -lz -o "$out/host/psf2cpp"
  fi
  # emcmake's default emulator flag is one that Node 20 refuses; nothing
  # runs under it, but it must be valid.
  emcmake cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSPIRAL_FONT_TOOL="$out/host/psf2cpp" -DCMAKE_CROSSCOMPILING_EMULATOR=node >/dev/null
  cmake --build "$out/cmake"
  rm -rf "$out/page"
  mkdir -p "$out/page"
  cp web/index.html web/page.css web/page.js "$out/page/"
  cp "$out/cmake/app/spiral.js" "$out/cmake/app/spiral.wasm" "$out/page/"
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
