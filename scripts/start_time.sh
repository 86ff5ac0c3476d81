#!/usr/bin/env bash
# Times the program's start to the prompt, with a window and without one,
# on an X server of its own (Xvfb):
#   scripts/start_time.sh [--runs N] [--cores LIST] [--server-core N] [--reset] [PROGRAM]
# Each run starts the program with the key script {Ctrl+C}, which is typed
# the moment the prompt first waits and ends the program at once, so a
# run's time is its start to the prompt and its end. Windowed and headless
# runs alternate, N of each (20 unless given), so that a machine whose
# speed drifts shifts both alike; each is pinned with taskset to LIST
# (default 12-13) and the server to its own processor (default 14). It
# prints the median and the quartiles of the wall time and of the CPU
# time (user and system, the program's and its children's) of each, and
# what the window adds: the medians' differences.
# The server is started with -noreset, as on a desktop, where other
# programs stay connected: a server whose last client leaves resets
# itself, which takes it tens of milliseconds, and the next window would
# wait for that. --reset leaves that in, as a bare server does.
# PROGRAM is build/app/spiral unless given.
set -euo pipefail

usage() {
  echo "usage: scripts/start_time.sh [--runs N] [--cores LIST] [--server-core N] [--reset] [PROGRAM]" >&2
  exit 2
}
runs=20
cores=12-13
server_core=14
reset=0
program=
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) [[ $# -ge 2 ]] || usage; runs=$2; shift 2 ;;
    --cores) [[ $# -ge 2 ]] || usage; cores=$2; shift 2 ;;
    --server-core) [[ $# -ge 2 ]] || usage; server_core=$2; shift 2 ;;
    --reset) reset=1; shift ;;
    --help | -h) usage ;;
    -*) usage ;;
    *) [[ -z "$program" ]] || usage; program=$1; shift ;;
  esac
done
program=$(realpath -m "${program:-$(dirname "$0")/../build/app/spiral}")
[[ -x "$program" ]] || { echo "start_time.sh: $program is not a program; build it first (see README.md)" >&2; exit 1; }
for tool in Xvfb taskset python3; do
  command -v "$tool" >/dev/null || { echo "start_time.sh: '$tool' is missing; run scripts/deps.sh --test" >&2; exit 1; }
done

work=$(mktemp -d)
server=
cleanup() {
  if [[ -n "$server" ]]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

noreset=(-noreset)
[[ $reset -eq 1 ]] && noreset=()
taskset -c "$server_core" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "${noreset[@]}" \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[[ -s "$work/display" ]] || { echo "start_time.sh: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

python3 - "$program" "$runs" "$cores" "$server_core" "$reset" <<'PY'
import os, statistics, subprocess, sys, time

program, runs, cores, server_core, reset = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5] == "1"
kinds = {"window": [], "headless": ["--headless"]}

def run(extra):
    argv = ["taskset", "-c", cores, program, *extra, "--keys", "{Ctrl+C}"]
    err = os.pipe()
    begin = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
                                        (os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
                                        (os.POSIX_SPAWN_DUP2, err[1], 2)])
    os.close(err[1])
    said = b""
    while chunk := os.read(err[0], 4096):
        said += chunk
    os.close(err[0])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - begin
    # Ctrl+C at the prompt: "*Break*" and status 1, or the run never got there.
    if os.waitstatus_to_exitcode(status) != 1 or b"*Break*" not in said:
        sys.exit(f"start_time.sh: {' '.join(argv)} did not reach the prompt: {said.decode(errors='replace')}")
    return wall * 1e3, (usage.ru_utime + usage.ru_stime) * 1e3

times = {k: ([], []) for k in kinds}
for _ in range(runs):
    for kind, extra in kinds.items():
        wall, cpu = run(extra)
        times[kind][0].append(wall)
        times[kind][1].append(cpu)

def summary(values):
    q = statistics.quantiles(values, n=4) if len(values) >= 2 else [values[0]] * 3
    return f"{statistics.median(values):6.1f} ms ({q[0]:.1f} to {q[2]:.1f})"

print(f"{runs} runs of each, alternating; the program on processors {cores}, Xvfb on {server_core}"
      + (", resetting when its last client leaves" if reset else ", -noreset"))
print(f"{'':10} {'wall: median (quartiles)':>30} {'CPU: median (quartiles)':>30}")
for kind in kinds:
    print(f"{kind:10} {summary(times[kind][0]):>30} {summary(times[kind][1]):>30}")
wall = statistics.median(times["window"][0]) - statistics.median(times["headless"][0])
cpu = statistics.median(times["window"][1]) - statistics.median(times["headless"][1])
print(f"{'the window':10} {wall:27.1f} ms {cpu:27.1f} ms")
PY
