#!/usr/bin/env bash
# End-to-end tests of the window: the real program on an X server of its
# own (Xvfb), typed at with xdotool (XTEST key events into the focused
# window), grabbed with ImageMagick's import, closed with wm_close.
#
#   window_test.sh SPIRAL WM_CLOSE
#
# Needs the Debian packages xvfb, xdotool, imagemagick and python3, for
# the checks of SDL's OpenGL renderer Mesa's software OpenGL (libgl1,
# libglx-mesa0, libgl1-mesa-dri), and for those under Wayland weston and
# libdecor-0-plugin-1-cairo.
set -u

BIN=${1:?usage: window_test.sh SPIRAL WM_CLOSE}
WM_CLOSE=${2:?usage: window_test.sh SPIRAL WM_CLOSE}
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=$(realpath "$BIN")
WM_CLOSE=$(realpath "$WM_CLOSE")
COMPARE="$HERE/compare_grab.py"
# A sanitizer build reports leaks at exit; what the system's libraries keep
# is not this program's.
export LSAN_OPTIONS="suppressions=$HERE/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

for tool in Xvfb xdotool import python3 weston; do
  if ! command -v "$tool" >/dev/null; then
    echo "window_test: '$tool' is missing; run scripts/deps.sh --test" >&2
    exit 1
  fi
done

WORK=$(mktemp -d)
XVFB_PID=
XVFB16_PID=
SPIRAL_PID=
LISTENER=
cleanup() {
  if [ -n "$SPIRAL_PID" ]; then kill "$SPIRAL_PID" 2>/dev/null; wait "$SPIRAL_PID" 2>/dev/null; fi
  local pid
  for pid in $WESTON_PID $LISTENER $XVFB_PID $XVFB16_PID; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
cd "$WORK" || exit 1

# shellcheck source=xvfb.sh
. "$HERE/xvfb.sh"
# shellcheck source=program_end.sh
. "$HERE/program_end.sh"
# shellcheck source=window_grabs.sh
. "$HERE/window_grabs.sh"
# A second server at 16 bits a pixel, whose window surfaces are not in
# the layout the picture is expanded in: there SDL's software renderer
# draws it from a texture.
mkdir "$WORK/16" && start_xvfb "$WORK/16" 16 >&2 || exit 1
DISPLAY16=$DISPLAY
XVFB16_PID=$XVFB_PID
start_xvfb "$WORK" >&2 || exit 1
unset SDL_VIDEODRIVER
echo "window_test: Xvfb on $DISPLAY, and at 16 bits a pixel on $DISPLAY16"

# --- helpers -------------------------------------------------------------

WIN=
# Starts the program in the background (output in $WORK/err) and finds its
# window.
start() {
  timeout -k 5 120 "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  SPIRAL_PID=$!
  WIN=$(timeout 15 xdotool search --sync --name '^spiral( |$)' 2>/dev/null | head -n 1)
  if [ -z "$WIN" ]; then
    echo "no window named spiral appeared"
    cat "$WORK/err"
    return 1
  fi
  # No window manager: focus the window directly so that XTEST keys go there.
  timeout 5 xdotool windowfocus --sync "$WIN" || { echo "cannot focus the window"; return 1; }
}

# With SDL_RENDER_DRIVER set to a GL renderer, true once the program has a
# GL driver loaded: SDL falls back to its software renderer when the one
# asked for cannot start, and that would pass every comparison unnoticed.
uses_renderer_asked() {
  case "${SDL_RENDER_DRIVER:-software}" in
    software) return 0 ;;
  esac
  local pid
  pid=$(xdotool getwindowpid "$WIN") || return 1
  # Mesa's driver: a dri/NAME_dri.so, or in later versions of Mesa the
  # libgallium library that holds the drivers.
  if ! grep -Eq '/dri/[^/]*_dri\.so$|/libgallium[^/]*\.so$' "/proc/$pid/maps"; then
    echo "SDL_RENDER_DRIVER=$SDL_RENDER_DRIVER, but the program has no GL driver loaded"
    return 1
  fi
}

# Resizes the window to RESIZE (WxH), moved to the top left corner so that
# all of it is on the screen for import to grab, and waits until the size
# took: there is no window manager to refuse or adjust it. Sets SHOWN to
# the scale the picture is then shown at: the largest whole one that fits,
# or 0 for shrunk.
resize_as_asked() {
  local w=${RESIZE%x*} h=${RESIZE#*x} geometry=
  xdotool windowmove "$WIN" 0 0 && xdotool windowsize "$WIN" "$w" "$h" || return 1
  for _ in $(seq 50); do
    geometry=$(xdotool getwindowgeometry "$WIN" | sed -n 's/^ *Geometry: //p')
    [ "$geometry" = "$RESIZE" ] && break
    sleep 0.1
  done
  if [ "$geometry" != "$RESIZE" ]; then
    echo "window is $geometry after resizing it to $RESIZE"
    return 1
  fi
  SHOWN=$((w / 640 < h / 480 ? w / 640 : h / 480))
}

# Runs a check with variables set for it alone: with VAR=VALUE... CHECK
# ARGUMENTS.
with() {
  while [[ "$1" == *=* ]]; do
    local -x "$1"
    shift
  done
  "$@"
}

# What the prompt looks like, from headless runs: with nothing typed (the
# cursor on cell (1, 29)) and with 12 typed (the typed line ends at column
# 30, so the cursor is on cell (1, 31)).
reference_prompt() {
  local rc
  timeout 30 "$BIN" --headless --screenshot "$WORK/prompt.png" </dev/null 2>/dev/null
  rc=$?
  if [ "$rc" != 3 ] || ! [ -s "$WORK/prompt.png" ]; then
    echo "the headless reference run of the empty prompt ended with status $rc"
    return 1
  fi
  timeout 30 "$BIN" --headless --keys 12 --screenshot "$WORK/prompt12.png" </dev/null 2>/dev/null
  rc=$?
  if [ "$rc" != 3 ] || ! [ -s "$WORK/prompt12.png" ]; then
    echo "the headless reference run ended with status $rc"
    return 1
  fi
}

# The checks that compare with the references cannot run without them.
need_references() {
  if ! [ -s "$WORK/prompt.png" ] || ! [ -s "$WORK/prompt12.png" ]; then
    echo "no headless reference screenshots (see the first check)"
    return 1
  fi
}

# --- the checks ----------------------------------------------------------

# The prompt shows and echoes, a count starts the animation, and F10 with a
# modifier ends it.
f10_ends() {
  local mod=$1
  need_references || return 1
  start --scale 1 || return 1
  xdotool type --delay 30 '12' || return 1
  expect_shown "$WORK/prompt12.png" 1 1 31 || return 1
  xdotool key Return || return 1
  expect_animates || return 1
  xdotool key "$mod+F10" || return 1
  expect_exit 0 10
}

# The window manager's close button, while the animation runs, at the
# default scale (the largest that fits 1280 x 1024: 2).
close_button_ends() {
  start || return 1
  local geometry
  geometry=$(xdotool getwindowgeometry "$WIN" | sed -n 's/^ *Geometry: //p')
  if [ "$geometry" != "1280x960" ]; then
    echo "window is $geometry, expected 1280x960"
    return 1
  fi
  xdotool type --delay 30 '50' && xdotool key Return || return 1
  expect_animates || return 1
  "$WM_CLOSE" "$WIN" || return 1
  expect_exit 0 10
}

# The window shows exactly the screen: at the prompt, a grab equals F12's
# numbered screenshot and, but for the cursor, the program's screenshot at
# its end.
grab_matches_screenshot() {
  local scale=$1
  need_references || return 1
  rm -f spiral-0001.png spiral-0002.png "$WORK/end.png"
  start --scale "$scale" --screenshot "$WORK/end.png" || return 1
  xdotool type --delay 30 '12' || return 1
  expect_shown "$WORK/prompt12.png" "$scale" 1 31 || return 1
  uses_renderer_asked || return 1
  grab_still "$WORK/prompt.ppm" || return 1
  # F12 twice: two numbered screenshots in the current folder; the program
  # itself sees nothing of them, so the prompt stays as it was.
  xdotool key F12 || return 1
  wait_for_file spiral-0001.png || return 1
  xdotool key F12 || return 1
  wait_for_file spiral-0002.png || return 1
  python3 "$COMPARE" "$WORK/prompt.ppm" spiral-0001.png "$scale" || return 1
  grab "$WORK/after_f12.ppm" || return 1
  if ! cmp -s "$WORK/prompt.ppm" "$WORK/after_f12.ppm"; then
    echo "the window changed after F12"
    return 1
  fi
  "$WM_CLOSE" "$WIN" || return 1
  expect_exit 0 10 || return 1
  python3 "$COMPARE" "$WORK/prompt.ppm" "$WORK/end.png" "$scale" 1 31
}

# The window shows the colours of the palette: during a slow animation (one
# frame a second, all 15 dot colours on screen), F12 between two equal grabs
# saves what they show. Each frame after the first is written over the one
# before where they differ, so this also shows that nothing is left behind.
# With RESIZE set, the window is resized once it animates, and compared at
# the size it then has.
animation_matches_f12() {
  local scale=$1 n=0 shot
  rm -f spiral-*.png
  start --scale "$scale" --fps 1 || return 1
  xdotool type --delay 30 '400' && xdotool key Return || return 1
  expect_animates || return 1
  uses_renderer_asked || return 1
  if [ -n "${RESIZE:-}" ]; then
    resize_as_asked || return 1
    scale=$SHOWN
    # The picture is drawn anew at the new size; the frames after it are
    # written over it where they differ, and the comparison waits for one
    # of those.
    grab_still "$WORK/resized.ppm" && expect_animates || return 1
  fi
  for _ in $(seq 10); do
    n=$((n + 1))
    shot=$(printf 'spiral-%04d.png' "$n")
    grab "$WORK/before.ppm" && xdotool key F12 || return 1
    wait_for_file "$shot" || return 1
    grab "$WORK/after.ppm" || return 1
    if cmp -s "$WORK/before.ppm" "$WORK/after.ppm"; then
      python3 "$COMPARE" "$WORK/before.ppm" "$shot" "$scale" >&2 || return 1
      xdotool key F10
      expect_exit 0 10
      return
    fi
    sleep 0.2
  done
  echo "the window never stood still around F12"
  return 1
}

# F9 starts and stops a numbered recording beside the screenshots; one
# still running when the program ends is finished as well. Each is a whole
# GIF (it ends with the trailer) of as many frames as the program said.
f9_records() {
  local frames gif
  rm -f spiral-*.gif
  start --scale 1 || return 1
  xdotool type --delay 30 '400' && xdotool key Return || return 1
  expect_animates || return 1
  xdotool key F9 || return 1
  wait_for_line 'recording spiral-0001.gif' || return 1
  sleep 1
  xdotool key F9 || return 1
  wait_for_line 'recorded [0-9]* frames* into spiral-0001.gif' || return 1
  xdotool key F9 || return 1
  wait_for_line 'recording spiral-0002.gif' || return 1
  sleep 0.5
  xdotool key F10 || return 1
  expect_exit 0 10 || return 1
  for gif in spiral-0001.gif spiral-0002.gif; do
    frames=$(sed -n "s/.*recorded \\([0-9]*\\) frames* into $gif/\\1/p" "$WORK/err")
    if [ -z "$frames" ]; then
      echo "standard error never said how many frames went into $gif:"
      cat "$WORK/err"
      return 1
    fi
    gif_is_whole "$gif" "$frames" || return 1
  done
}

# Waits up to 5 s for the window's title to match the extended regular
# expression $1.
wait_for_title() {
  local title=
  for _ in $(seq 50); do
    title=$(xdotool getwindowname "$WIN" 2>/dev/null)
    grep -Eq -- "$1" <<<"$title" && return 0
    sleep 0.1
  done
  echo "the title never matched '$1'; it is '$title'"
  return 1
}

# The title shows the rate display's figures once they are shown, then what
# F12, F9 and Pause do; F12 and F9 name their files on standard error too.
title_shows_the_run() {
  rm -f spiral-*.png spiral-*.gif
  start --scale 1 --fps 60 || return 1
  [ "$(xdotool getwindowname "$WIN")" = spiral ] || { echo "the title is not spiral at the start"; return 1; }
  xdotool type --delay 30 '400' && xdotool key Return || return 1
  # The second timer period shows the first figures: 60 a second, capped.
  wait_for_title '^spiral - (59|60) frames/s, [0-9]+ points/s$' || return 1
  xdotool key F12 || return 1
  wait_for_line '^spiral: saved spiral-0001.png$' || return 1
  wait_for_title ' - saved spiral-0001.png$' || return 1
  xdotool key F9 || return 1
  wait_for_title ' - recording spiral-0001.gif' || return 1
  xdotool key F9 || return 1
  wait_for_line 'recorded [0-9]* frames* into spiral-0001.gif' || return 1
  wait_for_title '^spiral - [0-9]+ frames/s, [0-9]+ points/s$' || return 1
  xdotool key Pause || return 1
  wait_for_title ' - paused$' || return 1
  xdotool key space || return 1
  wait_for_title '^spiral - [0-9]+ frames/s, [0-9]+ points/s$' || return 1
  xdotool key F10 || return 1
  expect_exit 0 10
}

# Waits up to 5 s for standard error to hold a line matching $1.
wait_for_line() {
  for _ in $(seq 50); do
    grep -q "$1" "$WORK/err" && return 0
    sleep 0.1
  done
  echo "standard error never said '$1':"
  cat "$WORK/err"
  return 1
}

# The GIF $1 decodes, ends with the trailer and, if $2 is given, has $2
# frames.
gif_is_whole() {
  local count
  if [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" != 3b ]; then
    echo "$1 does not end with the GIF trailer"
    return 1
  fi
  count=$(identify "$1" 2>"$WORK/identify.txt" | wc -l)
  if [ -s "$WORK/identify.txt" ] || [ "$count" -lt 2 ]; then
    echo "$1: $count frames"
    cat "$WORK/identify.txt"
    return 1
  fi
  if [ -n "${2:-}" ] && [ "$count" != "$2" ]; then
    echo "$1 has $count frames, the program said $2"
    return 1
  fi
}

# Up at the prompt beeps: one tone of about 150 ms and 800 Hz, here written
# to a file by SDL's disk audio driver, 16-bit mono at 22050 Hz.
up_beeps() {
  need_references || return 1
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" start --scale 1 || return 1
  expect_shown "$WORK/prompt.png" 1 1 29 || return 1
  xdotool key Up || return 1
  # The disk driver writes in real time: wait until the whole tone and a
  # little silence after it are in the file.
  for _ in $(seq 50); do
    tone_written "$WORK/audio.raw" && break
    sleep 0.1
  done
  "$WM_CLOSE" "$WIN" || return 1
  expect_exit 0 10 || return 1
  tone_is_a_beep "$WORK/audio.raw"
}

# Runs a key script $2 for $3 frames with SDL's disk audio driver writing to
# $1 (made anew); true if the program ended normally.
run_with_disk_audio() {
  rm -f "$1"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1" timeout 20 "$BIN" --scale 1 --keys "$2" \
    --frames "$3" </dev/null >"$WORK/out" 2>"$WORK/err"
  local rc=$?
  [ "$rc" = 0 ] && return 0
  echo "exit status $rc"
  cat "$WORK/err"
  return 1
}

# A beep asked for before the sound device is open (the first key of a
# script, at once) sounds once the device is found.
first_key_beeps() {
  run_with_disk_audio "$WORK/audio.raw" '{Up}{wait 700}5{Enter}' 10 || return 1
  tone_is_a_beep "$WORK/audio.raw"
}

# A run that never beeps nor waits idle (a key script, the animation) opens
# no sound device: the disk driver would create its file.
no_beep_no_sound_device() {
  run_with_disk_audio "$WORK/quiet.raw" '5{Enter}' 3000 || return 1
  if [ -e "$WORK/quiet.raw" ]; then
    echo "a sound device was opened"
    return 1
  fi
}

# True once the raw audio $1 holds a tone followed by 0.1 s of silence.
tone_written() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
sounding = [i for i, v in enumerate(samples) if v != 0]
sys.exit(0 if sounding and len(samples) - sounding[-1] > 2205 else 1)
PY
}

tone_is_a_beep() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
sounding = [i for i, v in enumerate(samples) if v != 0]
if not sounding:
    sys.exit("no tone in the audio output")
first, last = sounding[0], sounding[-1]
seconds = (last - first + 1) / 22050
flips = sum(1 for i in range(first + 1, last + 1) if (samples[i] > 0) != (samples[i - 1] > 0))
hertz = flips / 2 / seconds
if not (0.12 <= seconds <= 0.18 and 700 <= hertz <= 900):
    sys.exit(f"tone of {seconds:.3f} s at {hertz:.0f} Hz")
PY
}

# Without a display the program ends at once with the fatal error.
no_display_fails() {
  local start_ns end_ns rc
  start_ns=$(date +%s%N)
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR timeout 20 "$BIN" </dev/null >"$WORK/out" 2>"$WORK/err"
  rc=$?
  end_ns=$(date +%s%N)
  if [ "$rc" != 1 ]; then
    echo "exit status $rc, expected 1"
    cat "$WORK/err"
    return 1
  fi
  if ! grep -q "Illegal function call" "$WORK/err"; then
    echo "no 'Illegal function call' on standard error:"
    cat "$WORK/err"
    return 1
  fi
  # Only the program's own lines, not what the video drivers said on the
  # way (the Wayland library's complaint of no XDG_RUNTIME_DIR).
  if grep -v '^spiral: ' "$WORK/err"; then
    echo "standard error holds lines not the program's own"
    return 1
  fi
  if [ $(((end_ns - start_ns) / 1000000)) -gt 5000 ]; then
    echo "took $(((end_ns - start_ns) / 1000000)) ms"
    return 1
  fi
}

# A key script types into the window's program too: a count, a moment of
# animation, then F10 (late enough that the window is still there to be
# found and focused on a busy machine).
key_script_drives_the_window() {
  start --keys '7{Enter}{wait 2000}{F10}' || return 1
  expect_exit 0 20
}

# A key script's F12 saves what the window shows, as the window's own F12
# does; its F11 goes to the window too, so the program sees neither.
scripted_f12_saves() {
  rm -f spiral-*.png
  start --scale 1 --keys '12{wait 300}{F12}{wait 300}{F11}{wait 300}{F11}{Enter}{wait 300}{F10}' ||
    return 1
  expect_exit 0 20 || return 1
  if ! [ -s spiral-0001.png ] || [ -e spiral-0002.png ]; then
    echo "expected exactly one numbered screenshot:"
    ls
    return 1
  fi
}

# Without a display the message names the display that could not be opened.
no_display_names_it() {
  DISPLAY=:987 timeout 20 "$BIN" </dev/null >"$WORK/out" 2>"$WORK/err"
  local rc=$?
  if [ "$rc" != 1 ] || ! grep -q '^spiral: no display: cannot open display :987$' "$WORK/err"; then
    echo "exit status $rc; standard error:"
    cat "$WORK/err"
    return 1
  fi
}

# With standard output and error closed, a failing F12 (the current folder
# is gone) has its message go nowhere, not into the display connection:
# F10 still ends the program.
closed_streams_keep_the_display() {
  mkdir "$WORK/gone" || return 1
  (cd "$WORK/gone" && rmdir "$WORK/gone" && exec timeout -k 5 60 "$BIN" --scale 1 </dev/null >&- 2>&-) &
  SPIRAL_PID=$!
  WIN=$(timeout 15 xdotool search --sync --name '^spiral( |$)' 2>/dev/null | head -n 1)
  [ -n "$WIN" ] || { echo "no window"; return 1; }
  timeout 5 xdotool windowfocus --sync "$WIN" || return 1
  xdotool type --delay 30 '5' && xdotool key F12 && sleep 0.5 && xdotool key F12 || return 1
  sleep 0.5
  xdotool key Return && sleep 0.5 && xdotool key F10 || return 1
  expect_exit 0 10
}

# The display connection killed under the program: it ends its own way,
# with a message, its screenshot and status 1.
lost_display_ends_it() {
  rm -f "$WORK/lost.png"
  start --scale 1 --screenshot "$WORK/lost.png" || return 1
  xdotool type --delay 30 '50' && xdotool key Return || return 1
  expect_animates || return 1
  xdotool windowkill "$WIN" || return 1
  expect_exit 1 10 || return 1
  grep -q '^spiral: lost the display$' "$WORK/err" || { echo "standard error:"; cat "$WORK/err"; return 1; }
  [ -s "$WORK/lost.png" ] || { echo "no screenshot"; return 1; }
}

# A frozen display (the server stopped): SIGTERM still ends the program,
# with its screenshot, within a few seconds.
frozen_display_end_is_bounded() {
  local ok=0
  rm -f "$WORK/frozen.png"
  # The window thread is left behind on purpose: a thread sanitizer is not
  # to report it.
  TSAN_OPTIONS="report_thread_leaks=0 ${TSAN_OPTIONS:-}" \
    start --scale 1 --screenshot "$WORK/frozen.png" || return 1
  xdotool type --delay 30 '400' && xdotool key Return || return 1
  expect_animates || return 1
  kill -STOP "$XVFB_PID"
  sleep 1
  kill -TERM "$SPIRAL_PID"
  expect_end 0 8 && ok=1
  kill -CONT "$XVFB_PID"
  [ "$ok" = 1 ] || return 1
  [ -s "$WORK/frozen.png" ] || { echo "no screenshot"; return 1; }
}

# A display that never answers at start: SIGTERM ends the wait for the
# window at once, as a normal end.
frozen_display_at_start() {
  local ok=0
  kill -STOP "$XVFB_PID"
  timeout -k 5 60 "$BIN" --scale 1 </dev/null >"$WORK/out" 2>"$WORK/err" &
  SPIRAL_PID=$!
  sleep 1
  kill -TERM "$SPIRAL_PID"
  expect_end 0 5 && ok=1
  kill -CONT "$XVFB_PID"
  [ "$ok" = 1 ]
}

# A sound server that takes connections and never answers: the window
# echoes keys and ends at once all the same.
slow_sound_server() {
  need_references || return 1
  listen_silently "$WORK/pulse.sock" || return 1
  local started ended
  SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="unix:$WORK/pulse.sock" start --scale 1 || return 1
  xdotool type --delay 30 '12' || return 1
  expect_shown "$WORK/prompt12.png" 1 1 31 || return 1
  started=$(date +%s%N)
  "$WM_CLOSE" "$WIN" || return 1
  expect_end 0 5 || return 1
  ended=$(date +%s%N)
  echo "ended $(((ended - started) / 1000000)) ms after the close"
}

# Under address space limits the window run ends by itself every time: a
# normal end, or status 1 with a message; never a signal or a hang. (Much
# below these limits the system's Xlib can crash in its own locale set-up
# when an allocation fails, before the program can do anything about it.)
memory_limits_end() {
  local kb rc
  for kb in 76000 80000 90000 120000 200000; do
    (ulimit -v "$kb" && exec timeout 30 "$BIN" --scale 1 --keys '5{Enter}{wait 300}{F10}' \
      </dev/null >"$WORK/out" 2>"$WORK/err")
    rc=$?
    case "$rc" in
      0) ;;
      1) grep -q '^spiral: ' "$WORK/err" || { echo "$kb KB: status 1 without a message"; cat "$WORK/err"; return 1; } ;;
      *) echo "$kb KB: exit status $rc"; cat "$WORK/err"; return 1 ;;
    esac
    echo "$kb KB: status $rc"
  done
}

# A window another client makes as large as X allows (32767 x 32767, far
# beyond what a window surface or a drawable can carry over the display
# connection) is sized back to the display's size and shows the animation
# letterboxed there, to its normal end; by the window's surface and by a GL
# renderer.
huge_window_is_sized_back() {
  local geometry=
  rm -f "$WORK/huge.png"
  start --scale 1 --screenshot "$WORK/huge.png" || return 1
  uses_renderer_asked || return 1
  xdotool type --delay 30 '50' && xdotool key Return || return 1
  expect_animates || return 1
  xdotool windowmove "$WIN" 0 0 && xdotool windowsize "$WIN" 32767 32767 || return 1
  for _ in $(seq 50); do
    geometry=$(xdotool getwindowgeometry "$WIN" | sed -n 's/^ *Geometry: //p')
    [ "$geometry" = 1280x1024 ] && break
    sleep 0.1
  done
  [ "$geometry" = 1280x1024 ] || { echo "window is $geometry, expected 1280x1024"; return 1; }
  expect_animates || return 1
  xdotool key F10 || return 1
  expect_exit 0 10 || return 1
  [ -s "$WORK/huge.png" ] || { echo "no screenshot"; return 1; }
}

# The window destroyed by another client (not through the window manager's
# close button): the program ends as the close button has it end, with its
# screenshot.
destroyed_window_ends() {
  rm -f "$WORK/destroyed.png"
  start --scale 1 --screenshot "$WORK/destroyed.png" || return 1
  xdotool type --delay 30 '50' && xdotool key Return || return 1
  expect_animates || return 1
  xdotool windowclose "$WIN" || return 1
  expect_end 0 5 || return 1
  [ -s "$WORK/destroyed.png" ] || { echo "no screenshot"; return 1; }
}

# Listens on the Unix socket $1, takes every connection and never answers:
# a display or a sound server that is frozen. Sets LISTENER to its pid.
listen_silently() {
  python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1])
s.listen(8)
held = []
while True:
    c, _ = s.accept()
    held.append(c)
' "$1" </dev/null >/dev/null 2>&1 &
  LISTENER=$!
  for _ in $(seq 50); do [ -S "$1" ] && return 0; sleep 0.1; done
  echo "nothing listens on $1"
  return 1
}

# A display that takes the connection and never answers: the window thread
# is stuck inside the display's opening while the program, asked to end,
# says why its screenshot failed, on standard error.
silent_display_at_start_reports() {
  local n=70 ok=0
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  mkdir -p /tmp/.X11-unix
  listen_silently "/tmp/.X11-unix/X$n" || return 1
  DISPLAY=:$n timeout -k 5 60 "$BIN" --scale 1 --screenshot /dev/full </dev/null >"$WORK/out" 2>"$WORK/err" &
  SPIRAL_PID=$!
  sleep 1
  kill -TERM "$SPIRAL_PID"
  if expect_end 1 5; then
    grep -q '^spiral: cannot write /dev/full: ' "$WORK/err" && ok=1
    [ "$ok" = 1 ] || { echo "standard error:"; cat "$WORK/err"; }
  fi
  kill "$LISTENER"
  wait "$LISTENER" 2>/dev/null
  LISTENER=
  rm -f "/tmp/.X11-unix/X$n"
  [ "$ok" = 1 ]
}

# What the sound libraries say as they start without what they look for
# (no configuration, no runtime folder, a server that never answers) is not
# passed on, while the program's own lines are, even those said while a
# sound server keeps the start waiting. Each row: the sound driver ("-" for
# SDL's choice) and whether its server never answers.
sound_start_says_nothing() {
  local row driver silent rc vars
  mkdir -p "$WORK/soundhome"
  for row in "- no" "pipewire no" "pulseaudio no" "pulseaudio yes"; do
    read -r driver silent <<<"$row"
    vars=(HOME="$WORK/soundhome")
    [ "$driver" != - ] && vars+=(SDL_AUDIODRIVER="$driver")
    if [ "$silent" = yes ]; then
      rm -f "$WORK/silent.sock"
      listen_silently "$WORK/silent.sock" || return 1
      vars+=(PULSE_SERVER="unix:$WORK/silent.sock")
    fi
    rm -f spiral-*.png
    env -u XDG_RUNTIME_DIR "${vars[@]}" timeout -k 5 30 "$BIN" --scale 1 \
      --keys '{Up}{wait 700}5{Enter}{wait 200}{F12}{wait 200}{F10}' </dev/null >"$WORK/out" 2>"$WORK/err"
    rc=$?
    if [ "$silent" = yes ]; then
      kill "$LISTENER"
      wait "$LISTENER" 2>/dev/null
      LISTENER=
    fi
    if [ "$rc" != 0 ] || [ "$(cat "$WORK/err")" != "spiral: saved spiral-0001.png" ]; then
      echo "$row: exit status $rc; standard error:"
      cat "$WORK/err"
      return 1
    fi
  done
}

# --- under Wayland: a compositor nested in the X server ------------------

# Weston with its X11 backend, in a window of the X server, with its desktop
# shell (the window's decorations come from libdecor); its socket is
# spiral-test in a runtime folder of the test's own. Sets WESTON_WIN.
WESTON_PID=
start_weston() {
  export XDG_RUNTIME_DIR=$WORK/xdg
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  weston --backend=x11-backend.so --shell=desktop-shell.so --socket=spiral-test \
    --width=1280 --height=960 --use-pixman --idle-time=0 >"$WORK/weston.log" 2>&1 &
  WESTON_PID=$!
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/spiral-test" ] && break
    sleep 0.1
  done
  WESTON_WIN=$(timeout 15 xdotool search --sync --class weston 2>/dev/null | head -n 1)
  [ -n "$WESTON_WIN" ] || { echo "weston did not start:"; cat "$WORK/weston.log"; return 1; }
}

# The compositor follows the X pointer by its moves, not to where a warp
# puts it: its pointer is brought to its top left corner (onto its panel,
# off any window) by moves up and left past the edge, and from there to
# (x, y) by moves of the same sizes.
home_pointer() {
  xdotool mousemove 640 480 || return 1
  for _ in $(seq 40); do xdotool mousemove_relative -- -40 -40 || return 1; done
}
point_at() {
  local x=$1 y=$2 dx dy
  home_pointer || return 1
  while [ "$x" -gt 0 ] || [ "$y" -gt 0 ]; do
    dx=$((x > 20 ? 20 : x))
    dy=$((y > 20 ? 20 : y))
    xdotool mousemove_relative -- "$dx" "$dy" || return 1
    x=$((x - dx))
    y=$((y - dy))
  done
}

# Starts the program under Wayland with "$@", keeps the compositor's pointer
# off its picture and gives the compositor the keyboard.
start_wayland() {
  [ -n "$WESTON_PID" ] || start_weston || return 1
  SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY=spiral-test timeout -k 5 120 "$BIN" "$@" \
    </dev/null >"$WORK/out" 2>"$WORK/err" &
  SPIRAL_PID=$!
  home_pointer && timeout 5 xdotool windowfocus --sync "$WESTON_WIN" || return 1
}

# Grabs the compositor's output until it shows the screenshot $1 at scale
# 1 somewhere (with the cursor cell $2 $3 inverted, if given), for at most
# 10 s; sets LEFT and TOP to where the picture is.
expect_shown_wayland() {
  local at
  for _ in $(seq 40); do
    if grab_of "$WESTON_WIN" "$WORK/desktop.ppm" &&
      at=$(python3 "$HERE/find_picture.py" "$WORK/desktop.ppm" "$1" 2>&1); then
      read -r LEFT TOP <<<"$at"
      convert "$WORK/desktop.ppm" -crop "640x480+$LEFT+$TOP" +repage "ppm:$WORK/picture.ppm" &&
        python3 "$COMPARE" "$WORK/picture.ppm" "$1" 1 "${@:2}" >"$WORK/compare.txt" && return 0
    else
      echo "$at" >"$WORK/compare.txt"
    fi
    sleep 0.25
  done
  echo "the compositor never showed $1:"
  cat "$WORK/compare.txt"
  return 1
}

grab_of() { timeout 10 import -window "$1" -depth 8 "ppm:$2"; }

# The prompt echoes what is typed and shows exactly the screen, the count
# starts the animation, and F10 ends it.
wayland_shows_the_screen() {
  need_references || return 1
  start_wayland --scale 1 || return 1
  # Keys go to the window once the compositor shows it.
  expect_shown_wayland "$WORK/prompt.png" 1 29 || return 1
  xdotool type --delay 30 '12' || return 1
  expect_shown_wayland "$WORK/prompt12.png" 1 31 || return 1
  xdotool key Return || return 1
  grab_of "$WESTON_WIN" "$WORK/a.ppm" && sleep 0.5 && grab_of "$WESTON_WIN" "$WORK/b.ppm" || return 1
  cmp -s "$WORK/a.ppm" "$WORK/b.ppm" && { echo "the animation does not move"; return 1; }
  xdotool key F10 || return 1
  expect_end 0 10
}

# The close button of the window's decorations, at the right of its title
# bar above the picture, ends the program as F10 does.
wayland_close_button_ends() {
  need_references || return 1
  start_wayland --scale 1 || return 1
  expect_shown_wayland "$WORK/prompt.png" 1 29 || return 1
  point_at $((LEFT + 640 - 16)) $((TOP - 12)) && xdotool click 1 || return 1
  expect_end 0 10 || return 1
  home_pointer
}

PASSED=0
FAILED=0
# WINDOW_TESTS=WORD runs only the checks whose names hold WORD.
check() {
  local name=$1
  shift
  [[ -z "${WINDOW_TESTS:-}" || "$name" == *"$WINDOW_TESTS"* || "$name" == "headless reference"* ]] || return 0
  if "$@" >"$WORK/check.txt" 2>&1; then
    PASSED=$((PASSED + 1))
    echo "ok   $name"
  else
    FAILED=$((FAILED + 1))
    echo "FAIL $name"
    sed 's/^/     /' "$WORK/check.txt"
  fi
  # SPIRAL_PID is a timeout, which passes the signal on and kills a program
  # that no longer heeds it 5 s later.
  if [ -n "$SPIRAL_PID" ]; then
    kill "$SPIRAL_PID" 2>/dev/null
    wait "$SPIRAL_PID" 2>/dev/null
    SPIRAL_PID=
  fi
  if [ -n "$LISTENER" ]; then
    kill "$LISTENER" 2>/dev/null
    wait "$LISTENER" 2>/dev/null
    LISTENER=
  fi
}

check "headless reference of the prompt" reference_prompt
check "Shift+F10 ends the animation" f10_ends shift
check "Ctrl+F10 ends the animation" f10_ends ctrl
check "Alt+F10 ends the animation" f10_ends alt
check "the close button ends the animation" close_button_ends
# The ways the window presents the screen, each compared with the
# program's own screenshots. SDL's software renderer (the default) has the
# picture written into the window's surface, after the first present only
# the blocks that changed; another renderer (OpenGL, here Mesa's software
# one), or the software renderer on a display whose surface has another
# layout (16 bits a pixel), draws it from a texture of the whole picture.
# A window resized smaller than the screen shows the picture shrunk, by
# SDL's blitter or by the renderer; one resized larger shows it at the
# largest whole scale that fits, letterboxed, drawn anew in full. Each row:
# the renderer ("-" for the default), the display's bits a pixel, the size
# the window is resized to once it shows the animation ("-" for none), the
# scale it opens at, and the check: the prompt or the animation.
present_cases=(
  "- 24 - 1 prompt"
  "- 24 - 2 prompt"
  "- 24 - 1 animation"
  "- 24 - 2 animation"
  "opengl 24 - 1 prompt"
  "opengl 24 - 2 prompt"
  "opengl 24 - 1 animation"
  "opengl 24 - 2 animation"
  "- 16 - 2 animation"
  "- 24 400x260 1 animation"
  "opengl 24 400x260 1 animation"
  "- 24 1280x1024 1 animation"
  "opengl 24 1280x1024 1 animation"
)
# Under ThreadSanitizer the checks that start threads in uninstrumented
# system libraries (Mesa's GL renderer, the fonts of the Wayland
# decorations) are left out: the sanitizer cannot see those libraries'
# own locking and reports races that are not there.
THREAD_SANITIZED=
if [ -n "${TSAN_OPTIONS+x}" ] || ldd "$BIN" | grep -q 'libtsan'; then THREAD_SANITIZED=1; fi
for present_case in "${present_cases[@]}"; do
  read -r renderer depth resize scale what <<<"$present_case"
  [ -n "$THREAD_SANITIZED" ] && [ "$renderer" != - ] && continue
  how=
  vars=()
  if [ "$resize" != - ]; then
    how+=" resized to $resize"
    vars+=("RESIZE=$resize")
  fi
  if [ "$renderer" != - ]; then
    how+=" ($renderer)"
    vars+=("SDL_RENDER_DRIVER=$renderer")
  fi
  if [ "$depth" = 16 ]; then
    how+=" on a 16-bit display"
    vars+=("DISPLAY=$DISPLAY16")
  fi
  case "$what" in
    prompt)
      check "grab at scale $scale$how matches the screenshots" \
        with "${vars[@]}" grab_matches_screenshot "$scale" ;;
    animation)
      check "grab of the animation at scale $scale$how matches F12's screenshot" \
        with "${vars[@]}" animation_matches_f12 "$scale" ;;
  esac
done
check "F9 starts and stops a recording" f9_records
check "the title shows the rates, F12, F9 and Pause" title_shows_the_run
check "Up at the prompt beeps" up_beeps
check "a beep before the sound device is found sounds" first_key_beeps
check "a run that never beeps opens no sound device" no_beep_no_sound_device
check "a key script drives the window" key_script_drives_the_window
check "no display: Illegal function call" no_display_fails
check "a key script's F12 saves a screenshot" scripted_f12_saves
check "no display: the message names the display" no_display_names_it
check "closed standard streams keep the display working" closed_streams_keep_the_display
check "a lost display ends the program its own way" lost_display_ends_it
check "a frozen display does not hold the end" frozen_display_end_is_bounded
check "a frozen display does not hold the start" frozen_display_at_start
check "a sound server that never answers holds nothing" slow_sound_server
check "a window sized beyond the display is sized back" huge_window_is_sized_back
if [ -z "$THREAD_SANITIZED" ]; then
  check "a window sized beyond the display is sized back (opengl)" \
    with SDL_RENDER_DRIVER=opengl huge_window_is_sized_back
fi
check "a window destroyed by another client ends the program" destroyed_window_ends
check "a display that never answers at start: the end's messages reach standard error" \
  silent_display_at_start_reports
check "the sound libraries' complaints at their start are not passed on" sound_start_says_nothing
if [ -z "$THREAD_SANITIZED" ]; then
  check "Wayland: the window shows the screen, and F10 ends it" wayland_shows_the_screen
  check "Wayland: the close button ends it" wayland_close_button_ends
fi
if [ -z "${ASAN_OPTIONS+x}${TSAN_OPTIONS+x}" ] && ! ldd "$BIN" | grep -q 'lib[at]san'; then
  check "memory limits end with a message" memory_limits_end
fi

echo "window_test: $PASSED passed, $FAILED failed"
[ "$FAILED" = 0 ]
