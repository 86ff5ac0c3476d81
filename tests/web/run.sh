#!/usr/bin/env bash
# The web page test: builds the page with emscripten, installs the test's
# Node.js modules from the lock file into WORK_DIR/node, and runs
# web_test.mjs in headless Chromium against the native program.
#   run.sh WORK_DIR NATIVE_SPIRAL
# Nothing is written into the source tree: the scripts find the modules
# through NODE_PATH (they load them with require, which looks there).
set -euo pipefail
work=$(realpath -m "$1")
spiral=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)

SPIRAL_WEB_DIR="$work" "$src/scripts/web.sh" build >"$work.build.log" 2>&1 ||
  { cat "$work.build.log"; echo "FAIL: the page did not build"; exit 1; }

# The modules, exactly as locked, whenever the package or its lock is newer
# than them.
modules=$work/node
if [[ ! -d "$modules/node_modules" || "$here/package.json" -nt "$modules/node_modules" ||
      "$here/package-lock.json" -nt "$modules/node_modules" ]]; then
  rm -rf "$modules"
  mkdir -p "$modules"
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$modules/node_modules"
fi

export NODE_PATH=$modules/node_modules
exec node "$here/web_test.mjs" "$work/page" "$spiral"
