#!/usr/bin/env bash
# Ctrl+C in the console ends the Windows program as F10 does: Wine turns
# SIGINT into the console's Ctrl+C event. The run is interrupted once its
# recording has frames in it, and must end normally (status 0), its report
# saying it was asked to end, its recording whole and its screenshot
# written.
#   console_break_test.sh SPIRAL_EXE WORK_DIR
# WINEPREFIX and WINEDEBUG come from the environment.
set -euo pipefail
exe=$1 work=$2
fail() { echo "console_break_test: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
cd "$work"

wine "$exe" --headless --count 400 --record run.gif --screenshot run.png --report run.json \
  </dev/null 2>run.err &
pid=$!
for _ in $(seq 600); do
  [[ -s run.gif ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[[ -s run.gif ]] || { kill "$pid" 2>/dev/null || true; fail "the run recorded nothing: $(cat run.err)"; }
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || fail "Ctrl+C ended the run with status $status: $(cat run.err)"
grep -q '"ended": "asked to end"' run.json || fail "the report says: $(cat run.json)"
[[ $(tail -c 1 run.gif | od -An -c | tr -d ' ') == ";" ]] || fail "the recording has no trailer"
[[ $(head -c 4 run.png | tail -c 3) == PNG ]] || fail "no screenshot"
echo "console_break_test: Ctrl+C ended the run as F10 does"
