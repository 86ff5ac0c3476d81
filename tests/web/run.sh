#!/usr/bin/env bash
# The web page test: builds the page with emscripten, installs the test's
# Node.js modules from the lock file, and runs web_test.mjs in headless
# Chromium against the native program.
#   run.sh WORK_DIR NATIVE_SPIRAL
set -euo pipefail
work=$(realpath -m "$1")
spiral=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)

SPIRAL_WEB_DIR="$work" "$src/scripts/web.sh" build >"$work.build.log" 2>&1 ||
  { cat "$work.build.log"; echo "FAIL: the page did not build"; exit 1; }

# The modules, exactly as locked, whenever the lock is newer than them.
if [[ ! -d "$here/node_modules" || "$here/package-lock.json" -nt "$here/node_modules" ]]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$here/node_modules"
fi

cd "$here"
exec node web_test.mjs "$work/page" "$spiral"
