#!/usr/bin/env bash
# End-to-end tests of the Windows program's window, under Wine on an X
# server of its own (Xvfb): typed at with xdotool (XTEST key events into
# the focused window), grabbed with ImageMagick's import and compared with
# the program's own screenshots (tests/e2e/compare_grab.py).
#
#   window_test.sh SPIRAL.EXE [WM_CLOSE]
#
# WM_CLOSE is the Linux tests' tool that closes a window as a window
# manager's close button does (tests/e2e/wm_close.c); without it that
# check is left out.
# WINEPREFIX names Wine's folder (a new one in a temporary folder if not
# set, which takes a while to set up); WINE the loader (wine). Needs the
# Debian packages wine64, xvfb, xdotool, imagemagick and python3.
set -u

EXE=${1:?usage: window_test.sh SPIRAL.EXE [WM_CLOSE]}
EXE=$(realpath "$EXE")
WM_CLOSE=${2:+$(realpath "$2")}
HERE=$(cd "$(dirname "$0")" && pwd)
COMPARE="$HERE/../e2e/compare_grab.py"
WINE=${WINE:-wine}

for tool in "$WINE" Xvfb xdotool import python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "window_test: '$tool' is missing; run scripts/deps.sh --windows" >&2
    exit 1
  fi
done

WORK=$(mktemp -d)
XVFB_PID=
SPIRAL_PID=
cleanup() {
  if [ -n "$SPIRAL_PID" ]; then kill "$SPIRAL_PID" 2>/dev/null; wait "$SPIRAL_PID" 2>/dev/null; fi
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
cd "$WORK" || exit 1

# shellcheck source=../e2e/xvfb.sh
. "$HERE/../e2e/xvfb.sh"

# 1600 x 1200: the default scale is 2 with Wine's own window frame around
# the picture, and fullscreen letterboxes the picture at scale 2.
start_xvfb "$WORK" 24 1600x1200 >&2 || { echo "window_test: no X server" >&2; exit 1; }
export WINEPREFIX=${WINEPREFIX:-$WORK/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then wineboot -i >/dev/null 2>&1 </dev/null; fi
# One Wine server for all the runs, on this X server: a server already
# running in the prefix may have started Wine's desktop without a display,
# where no window can be made. Its services are started by a run that
# writes nowhere (they live on and would hold a run's output open).
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
wineserver -p 60 >/dev/null 2>&1 </dev/null
wineboot >/dev/null 2>&1 </dev/null
echo "window_test: Xvfb on $DISPLAY, Wine in $WINEPREFIX"

# shellcheck source=../e2e/program_end.sh
. "$HERE/../e2e/program_end.sh"
# shellcheck source=../e2e/window_grabs.sh
. "$HERE/../e2e/window_grabs.sh"

# --- helpers -------------------------------------------------------------

WIN=
# Starts the program in the background (its standard error in $WORK/err)
# and finds and focuses its window.
start() {
  timeout -k 5 120 "$WINE" "$EXE" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  SPIRAL_PID=$!
  WIN=$(timeout 30 xdotool search --sync --name '^spiral( |$)' 2>/dev/null | head -n 1)
  if [ -z "$WIN" ]; then
    echo "no window named spiral appeared"
    cat "$WORK/err"
    return 1
  fi
  timeout 5 xdotool windowfocus --sync "$WIN" || { echo "cannot focus the window"; return 1; }
}

geometry() { xdotool getwindowgeometry "$WIN" | sed -n 's/^ *Geometry: //p'; }

expect_geometry() {
  local now
  for _ in $(seq 40); do
    now=$(geometry)
    [ "$now" = "$1" ] && return 0
    sleep 0.25
  done
  echo "the window is $now, expected $1"
  return 1
}

wait_for_title() {
  local title
  for _ in $(seq 40); do
    title=$(xdotool getwindowname "$WIN" 2>/dev/null)
    [[ "$title" =~ $1 ]] && return 0
    sleep 0.25
  done
  echo "the title is '$title', never matching '$1'"
  return 1
}

# --- the checks ----------------------------------------------------------

# The prompt as a headless run shows it with 12 typed (the cursor on cell
# (1, 31) is shown inverted in the window only).
reference_prompt() {
  timeout 60 "$WINE" "$EXE" --headless --keys 12 --screenshot "$WORK/prompt12.png" </dev/null \
    >/dev/null 2>&1
  local rc=$?
  if [ "$rc" != 3 ] || ! [ -s "$WORK/prompt12.png" ]; then
    echo "the headless reference run ended with status $rc"
    return 1
  fi
}

# The window shows the prompt and what is typed there (but a key that ends
# a pause, which the pause takes), a count starts the animation, a grab of a paused frame equals F12's screenshot of it, and
# F10 ends the run with status 0 (the first F10 only ends the pause, as
# any key does).
window_shows_the_frames() {
  [ -s "$WORK/prompt12.png" ] || { echo "no reference prompt (see the first check)"; return 1; }
  rm -f spiral-*.png
  start --scale 1 || return 1
  expect_geometry 640x480 || return 1
  xdotool key Pause && xdotool type --delay 30 '512' || return 1
  expect_shown "$WORK/prompt12.png" 1 1 31 || return 1
  xdotool key Return || return 1
  expect_animates || return 1
  xdotool key Pause || return 1
  wait_for_title ' - paused$' || return 1
  grab_still "$WORK/paused.ppm" || return 1
  xdotool key F12 || return 1
  wait_for_file spiral-0001.png || return 1
  python3 "$COMPARE" "$WORK/paused.ppm" spiral-0001.png 1 || return 1
  xdotool key F10 || return 1
  expect_animates || return 1
  xdotool key F10 || return 1
  expect_exit 0 15
}

# A run of so many frames in the window ends on the frame a headless run
# of as many ends on.
window_frames_are_headless_frames() {
  local rc
  timeout 60 "$WINE" "$EXE" --scale 1 --count 123 --frames 200 --screenshot "$WORK/window.png" \
    </dev/null >/dev/null 2>"$WORK/err"
  rc=$?
  [ "$rc" = 0 ] || { echo "the window's run ended with status $rc:"; cat "$WORK/err"; return 1; }
  timeout 60 "$WINE" "$EXE" --headless --count 123 --frames 200 \
    --screenshot "$WORK/headless.png" </dev/null >/dev/null 2>&1 || return 1
  # The rate display's two lines of text show measured figures.
  python3 "$HERE/same_frame.py" "$WORK/headless.png" "$WORK/window.png" 32
}

# The default scale is the largest that fits the desktop; the title shows
# the rates; F11 fills the screen, the picture letterboxed at a whole
# scale, and goes back; Alt+F10 reaches the program and ends it.
fullscreen_and_alt_f10() {
  start --fps 60 || return 1
  expect_geometry 1280x960 || return 1
  xdotool type --delay 30 '50' && xdotool key Return || return 1
  wait_for_title '^spiral - (59|60) frames/s, [0-9]+ points/s$' || return 1
  xdotool key Pause || return 1
  wait_for_title ' - paused$' || return 1
  xdotool key F11 || return 1
  expect_geometry 1600x1200 || return 1
  rm -f spiral-*.png
  grab_still "$WORK/full.ppm" && xdotool key F12 && wait_for_file spiral-0001.png || return 1
  python3 "$COMPARE" "$WORK/full.ppm" spiral-0001.png 2 || return 1
  xdotool key F11 || return 1
  expect_geometry 1280x960 || return 1
  xdotool key space || return 1
  expect_animates || return 1
  xdotool key alt+F10 || return 1
  expect_exit 0 15
}

# Alt+F4 closes the window, as its close button does: the program ends as
# at F10.
alt_f4_closes() {
  start --scale 1 || return 1
  xdotool type --delay 30 '7' && xdotool key Return || return 1
  expect_animates || return 1
  xdotool key alt+F4 || return 1
  expect_exit 0 15
}

# The close button ends the program as F10 does.
close_button_ends() {
  start --scale 1 || return 1
  xdotool type --delay 30 '5' && xdotool key Return || return 1
  expect_animates || return 1
  "$WM_CLOSE" "$WIN" || return 1
  expect_exit 0 15
}

# Ctrl+C and Ctrl+Break at the prompt stop the program with *Break*.
breaks_at_the_prompt() {
  start --scale 1 || return 1
  xdotool type --delay 30 '3' && xdotool key "$1" || return 1
  expect_exit 1 15 || return 1
  grep -q '\*Break\*' "$WORK/err" || { echo "no *Break* on standard error:"; cat "$WORK/err"; return 1; }
}

PASSED=0
FAILED=0
check() {
  local name=$1
  shift
  if "$@" >"$WORK/check.txt" 2>&1; then
    PASSED=$((PASSED + 1))
    echo "ok   $name"
  else
    FAILED=$((FAILED + 1))
    echo "FAIL $name"
    sed 's/^/     /' "$WORK/check.txt"
  fi
  if [ -n "$SPIRAL_PID" ]; then
    kill "$SPIRAL_PID" 2>/dev/null
    wait "$SPIRAL_PID" 2>/dev/null
    SPIRAL_PID=
  fi
}

check "headless reference of the prompt" reference_prompt
check "the window shows the prompt and the frames, and F10 ends it" window_shows_the_frames
check "the window's frames are the headless run's" window_frames_are_headless_frames
check "default scale, rates in the title, F11 letterboxed, Alt+F10 ends it" fullscreen_and_alt_f10
check "Alt+F4 ends it" alt_f4_closes
if [ -n "$WM_CLOSE" ]; then
  check "the close button ends it" close_button_ends
else
  echo "skip the close button ends it (no WM_CLOSE tool given)"
fi
check "Ctrl+C at the prompt breaks" breaks_at_the_prompt ctrl+c
check "Ctrl+Break at the prompt breaks" breaks_at_the_prompt ctrl+Pause

echo "window_test: $PASSED passed, $FAILED failed"
[ "$FAILED" = 0 ]
