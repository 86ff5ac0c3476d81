#!/usr/bin/env bash
# Runs the benchmarks once and writes what they measured to docs/SPEED.md:
# the machine, the date, the code level the program picked, a table of the
# benchmarks and the program's speed as a fraction of the bare kernel's.
#   scripts/speed.sh [--core N] [--out FILE] [BENCHMARK OPTIONS...]
# --core N pins the run to processor N (taskset), which on a machine shared
# with other work steadies the figures; SPIRAL_SPEED_CORE does the same.
# --out writes somewhere else than docs/SPEED.md. Each benchmark runs five
# times, the runs of all of them shuffled together, so that a machine whose
# speed drifts from one minute to the next shifts them all alike; the table
# gives the medians. What the file has under headings of its own ("## ",
# after the figures) is written by hand, and kept. Further options go to
# the benchmark program and win over those, for example
# --benchmark_repetitions=1 or --benchmark_filter=Frame. The benchmarks
# are those of build/ (built first if out of date), or of SPIRAL_BENCH.
set -euo pipefail

usage() {
  echo "usage: scripts/speed.sh [--core N] [--out FILE] [benchmark options]" >&2
  exit 2
}
core=${SPIRAL_SPEED_CORE:-}
out=
bench_args=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true)
while [[ $# -gt 0 ]]; do
  case "$1" in
    --core) [[ $# -ge 2 ]] || usage; core=$2; shift 2 ;;
    --out) [[ $# -ge 2 ]] || usage; out=$(realpath -m "$2"); shift 2 ;;
    --help | -h) usage ;;
    *) bench_args+=("$1"); shift ;;
  esac
done
bench=${SPIRAL_BENCH:+$(realpath -m "$SPIRAL_BENCH")}
cd "$(dirname "$0")/.."
out=${out:-docs/SPEED.md}
command -v python3 >/dev/null || { echo "speed.sh: python3 is missing; run scripts/deps.sh --test" >&2; exit 1; }

if [[ -z "$bench" ]]; then
  [[ -f build/build.ninja || -f build/Makefile ]] ||
    { echo "speed.sh: no build/ to measure; build it first (see README.md)" >&2; exit 1; }
  cmake --build build --target spiral_bench spiral
  bench=build/bench/spiral_bench
fi
[[ -x "$bench" ]] || { echo "speed.sh: $bench is not a program" >&2; exit 1; }

pin=()
if [[ -n "$core" ]]; then pin=(taskset -c "$core"); fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# One run: the console table (with the ratios the program prints at its
# end) to the terminal and to a file, and the same results as JSON.
"${pin[@]}" "$bench" --benchmark_out="$tmp/results.json" --benchmark_out_format=json \
  "${bench_args[@]}" | tee "$tmp/console.txt"

cache=$(dirname "$(dirname "$bench")")/CMakeCache.txt
python3 - "$tmp/results.json" "$tmp/console.txt" "$cache" "$core" "$out" <<'EOF'
import json, os, platform, re, subprocess, sys

results_path, console_path, cache_path, core, out_path = sys.argv[1:]
results = json.load(open(results_path))
context = results["context"]
benchmarks = results["benchmarks"]

def cpu_model():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"

def cache_entry(name):
    try:
        for line in open(cache_path):
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return None

def compiler():
    path = cache_entry("CMAKE_CXX_COMPILER")
    if not path:
        return None
    try:
        first = subprocess.run([path, "--version"], capture_output=True, text=True).stdout
        return first.splitlines()[0] if first else os.path.basename(path)
    except OSError:
        return os.path.basename(path)

# One row per benchmark: the median when the runs were repeated.
repeated = any(b.get("run_type") == "aggregate" for b in benchmarks)
rows = [b for b in benchmarks
        if not b.get("error_occurred")
        and (b.get("aggregate_name") == "median" if repeated else b.get("run_type") == "iteration")]
# In the order the benchmarks are declared, whatever order they ran in.
rows.sort(key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))

def time_text(value, unit):
    ns = value * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]
    for scale, name in ((1e9, "s"), (1e6, "ms"), (1e3, "µs"), (1, "ns")):
        if ns >= scale or scale == 1:
            v = ns / scale
            return (f"{v:.3g}" if v < 100 else f"{v:.0f}") + " " + name

def rate_text(per_second):
    for scale, name in ((1e9, " G"), (1e6, " M"), (1e3, " k"), (1, "")):
        if per_second >= scale or scale == 1:
            return f"{per_second / scale:.3g}{name}/s"

# What each benchmark measures, for the reader of the table.
what = {
    "BM_Frame400": "one frame of 400 points",
    "BM_BareKernel400": "one frame of the bare kernel (bench/kernel/), a check before every statement",
    "BM_NoCheckKernel400": "one frame of the bare kernel without checks: the floor of checking less",
    "BM_BareKernelRun400": "start-up and N frames of the bare kernel, a check before every statement",
    "BM_NoCheckKernelRun400": "start-up and N frames of the bare kernel without checks",
    "BM_ReuseKernelRun400": "start-up and N frames of the bare kernel without checks, reusing cosines and sines as the program does: the floor of the program's way",
    "BM_Program400": "the headless program, start-up included",
    "BM_PointStep": "one point step",
    "BM_PlotPoint": "a dot (/0), a wipe (/1)",
    "BM_DrawCircle": "a circle of radius 0 to 4",
    "BM_DrawCircleClipped": "a circle of radius 4 at an edge",
    "BM_EventCheckFast": "an event check with nothing pending",
    "BM_ExpandFrameScaled": "a whole window present at scale 1, 2, 3 (1: a page's)",
    "BM_PrintPicture": "a number printed through \"#####.##\"",
    "BM_FormatPicture": "a number formatted through \"#####.##\"",
    "BM_ReadNumber": "a typed number read",
    "BM_SinCosFrame400": "the cosines and sines of a frame's 400 angles, as a frame takes them",
    "BM_SinCosOneByOne400": "the same, one SinCos at a time (baseline code)",
    "BM_LibrarySincos400": "the same angles through the C library's sincos",
}

level = None
for b in rows:
    m = re.search(r"\bat (x86-64[\w-]*)", b.get("label", ""))
    if m:
        level = m.group(1)
        break

ratios = [line.strip() for line in open(console_path, encoding="utf-8", errors="replace")
          if re.search(r"/ BM_\w+(/\d+)? += [0-9.]+ +\(point steps/s\)", line)]

lines = []
lines.append("# Speed")
lines.append("")
lines.append("Figures from one run of the benchmarks (`build/bench/spiral_bench`), written")
lines.append("by `scripts/speed.sh`; run it again for this machine's own. How the program")
lines.append("is kept fast is told in [README.md](../README.md#speed).")
lines.append("")
lines.append("| | |")
lines.append("|---|---|")
lines.append(f"| date | {context.get('date', 'unknown')} |")
cores = f"{os.cpu_count()} cores" if os.cpu_count() else "unknown cores"
mhz = context.get("mhz_per_cpu")
lines.append(f"| processor | {cpu_model()}, {cores}" + (f" at {mhz / 1000:.2g} GHz" if mhz else "") + " |")
lines.append("| pinned to | " + (f"processor {core} (`taskset -c {core}`)" if core else "not pinned") + " |")
load = context.get("load_avg")
if load:
    lines.append(f"| load average at the start | {load[0]:.2f} |")
# An empty build type is the project's default (CMakeLists.txt).
build_type = cache_entry("CMAKE_BUILD_TYPE") or "RelWithDebInfo"
cxx = compiler()
lines.append("| build | " + ", ".join(x for x in (build_type, cxx) if x) + " |")
lines.append(f"| code level picked | {level or 'not reported'} |")
if repeated:
    reps = max(b.get("repetitions", 1) for b in benchmarks)
    lines.append(f"| runs | {reps} of each; the medians |")
lines.append("")
lines.append("| benchmark | what it measures | time | CPU time | rate | counting |")
lines.append("|---|---|---|---|---|---|")
for b in rows:
    name = b.get("run_name", b["name"])
    family = name.split("/")[0]
    # A rate only where the benchmark says what it counts.
    rate = rate_text(b["items_per_second"]) if "items_per_second" in b and b.get("label") else ""
    lines.append(f"| `{name}` | {what.get(family, '')} | {time_text(b['real_time'], b['time_unit'])} "
                 f"| {time_text(b['cpu_time'], b['time_unit'])} | {rate} | {b.get('label', '')} |")
lines.append("")
if any(b.get("run_name", b["name"]).startswith("BM_Program400") for b in rows):
    lines.append("`BM_Program400` times the program as a process of its own: its CPU time")
    lines.append("is the benchmark's, not the program's.")
    lines.append("")
if ratios:
    lines.append("The program's point steps a second as a multiple of the bare kernels', over")
    lines.append("the same frames, as the benchmarks print it at their end (`BM_Program400`")
    lines.append("includes starting the process and typing the count):")
    lines.append("")
    for r in ratios:
        lines.append("    " + r)
    lines.append("")
# What follows the figures under headings of its own (the start time's,
# measured by scripts/start_time.sh) is written by hand, and kept.
kept = ""
try:
    old = open(out_path, encoding="utf-8").read()
    at = old.find("\n## ")
    if at >= 0:
        kept = old[at + 1:]
except OSError:
    pass
with open(out_path, "w", encoding="utf-8") as f:
    f.write("\n".join(lines))
    if kept:
        f.write("\n" + kept)
print(f"speed.sh: wrote {out_path}", file=sys.stderr)
EOF
