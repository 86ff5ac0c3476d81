#!/usr/bin/env bash
# End-to-end tests of the screensaver and wallpaper modes: the real program
# drawing into a window someone else made, on an X server of its own
# (Xvfb), grabbed with ImageMagick's import; and the real screensaver
# daemon told to run it.
#
#   saver_test.sh SPIRAL HOST_WINDOW SETTINGS_XML
#
# Needs the Debian packages xvfb, imagemagick, python3 and xscreensaver.
set -u

BIN=${1:?usage: saver_test.sh SPIRAL HOST_WINDOW SETTINGS_XML}
HOST=${2:?usage: saver_test.sh SPIRAL HOST_WINDOW SETTINGS_XML}
SETTINGS=${3:?usage: saver_test.sh SPIRAL HOST_WINDOW SETTINGS_XML}
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=$(realpath "$BIN")
HOST=$(realpath "$HOST")
SETTINGS=$(realpath "$SETTINGS")
COMPARE="$HERE/compare_grab.py"
export LSAN_OPTIONS="suppressions=$HERE/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

for tool in Xvfb import python3 xscreensaver xscreensaver-command; do
  if ! command -v "$tool" >/dev/null; then
    echo "saver_test: '$tool' is missing; run scripts/deps.sh --test" >&2
    exit 1
  fi
done

WORK=$(mktemp -d)
chmod 755 "$WORK"
XVFB_PID=
SPIRAL_PID=
HOST_PID=
DAEMON_PID=
cleanup() {
  local pid
  for pid in $SPIRAL_PID $HOST_PID $DAEMON_PID; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  pkill -f "^$BIN" 2>/dev/null
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
cd "$WORK" || exit 1

# shellcheck source=xvfb.sh
. "$HERE/xvfb.sh"
# shellcheck source=program_end.sh
. "$HERE/program_end.sh"
start_xvfb "$WORK" >&2 || exit 1
unset SDL_VIDEODRIVER XSCREENSAVER_WINDOW
echo "saver_test: Xvfb on $DISPLAY"

# --- helpers -------------------------------------------------------------

# Makes a window of $1 x $2 for the program to draw into; sets HOST_ID and
# HOST_PID.
make_host() {
  "$HOST" "$1" "$2" >"$WORK/host" &
  HOST_PID=$!
  for _ in $(seq 50); do
    [ -s "$WORK/host" ] && break
    sleep 0.1
  done
  HOST_ID=$(head -n 1 "$WORK/host")
  [ -n "$HOST_ID" ] || { echo "the host window did not appear"; return 1; }
}

close_host() {
  kill "$HOST_PID" 2>/dev/null
  wait "$HOST_PID" 2>/dev/null
  HOST_PID=
}

# Starts the program with "$@" in the background, its animation held by
# Pause a moment after its start, so that what the window shows stands
# still and is the screen its --screenshot keeps at the end.
start_held() {
  rm -f "$WORK/end.png"
  timeout -k 5 60 "$BIN" --keys '{wait 800}{Pause}' --screenshot "$WORK/end.png" "$@" \
    </dev/null >"$WORK/out" 2>"$WORK/err" &
  SPIRAL_PID=$!
}

grab() { timeout 10 import -window "$1" -depth 8 "ppm:$2"; }

# Grabs window $1 into $2 until two grabs in a row are the same and not
# black, for at most 10 s.
grab_still() {
  grab "$1" "$WORK/still.ppm" || return 1
  for _ in $(seq 40); do
    sleep 0.25
    grab "$1" "$2" || return 1
    # Stands still, and has some lit samples (a sanitized program in a small
    # window may have drawn only a few frames by then).
    if cmp -s "$2" "$WORK/still.ppm" &&
      python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(len(d) - d.count(0) < 60)' "$2"; then
      return 0
    fi
    cp "$2" "$WORK/still.ppm"
  done
  echo "window $1 never stood still with something on it"
  return 1
}

# --- the checks ----------------------------------------------------------

# -window-id ID: the picture in the middle of the window at the largest
# whole scale that fits, no prompt, and SIGTERM ends it normally.
into_a_window() {
  local option=$1 width=$2 height=$3 scale=$4 id
  make_host "$width" "$height" || return 1
  id=$HOST_ID
  [ "$option" = --window-id ] && id=$(printf '0x%x' "$HOST_ID")
  start_held "$option" "$id" || return 1
  grab_still "$HOST_ID" "$WORK/grab.ppm" || return 1
  kill -TERM "$SPIRAL_PID"
  expect_end 0 10 || return 1
  python3 "$COMPARE" "$WORK/grab.ppm" "$WORK/end.png" "$scale"
}

# The window someone else made goes away (the screensaver's preview
# closes): the program ends normally.
ends_with_its_window() {
  make_host 320 240 || return 1
  start_held -window-id "$HOST_ID" || return 1
  grab_still "$HOST_ID" "$WORK/grab.ppm" || return 1
  close_host
  expect_end 0 10
}

# -root: the root window, where a wallpaper draws.
into_the_root() {
  start_held -root || return 1
  grab_still root "$WORK/grab.ppm" || return 1
  kill -TERM "$SPIRAL_PID"
  expect_end 0 10 || return 1
  python3 "$COMPARE" "$WORK/grab.ppm" "$WORK/end.png" 2
}

# A window that does not exist: the program cannot show its screen.
into_no_window() {
  timeout 20 "$BIN" -window-id 0x3fffff0 </dev/null >"$WORK/out" 2>"$WORK/err"
  local rc=$?
  [ "$rc" = 1 ] || { echo "exit status $rc, expected 1"; cat "$WORK/err"; return 1; }
  grep -q "Illegal function call" "$WORK/err" || { cat "$WORK/err"; return 1; }
  grep -q "there is no window 0x3fffff0 to draw into" "$WORK/err" || { cat "$WORK/err"; return 1; }
}

# The colours of the cool and the warm ramp, from the program's own
# screenshots (the first frame of 400 points swaps the ramps once).
ramp_colours() {
  "$BIN" --headless --count 400 --frames 0 --screenshot "$WORK/cool.png" &&
    "$BIN" --headless --count 400 --frames 1 --screenshot "$WORK/warm.png"
}

# The screensaver daemon (Debian's), told to run spiral: it starts the
# program on a window of its own (the program finds it in
# XSCREENSAVER_WINDOW), which shows the spiral; when the screensaver
# deactivates, the program is gone. The daemon runs no program as root, so
# there it runs as nobody.
the_screensaver_runs_it() {
  ramp_colours || { echo "no ramp screenshots"; return 1; }
  local home=$WORK/home as=()
  mkdir -p "$home/bin" || return 1
  ln -s "$BIN" "$home/bin/spiral"
  cat >"$home/.xscreensaver" <<EOF
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
splash:		False
fade:		False
unfade:		False
programs:	spiral --root --fps 30 \n
EOF
  if [ "$(id -u)" = 0 ]; then
    chown -R nobody "$home"
    as=(runuser -u nobody --)
  fi
  local env=(env HOME="$home" DISPLAY="$DISPLAY" PATH="$home/bin:/usr/bin:/bin")
  # The daemon answers once it has made its windows and started its
  # helper, which on a loaded machine (a CI run's tests side by side on
  # two cores) has taken more than ten seconds. A daemon that ends before
  # it answers, saying nothing of why (seen once beside another run of
  # this test), is started once more.
  local ok=0 attempt
  for attempt in 1 2; do
    "${as[@]}" "${env[@]}" xscreensaver --no-splash --verbose >"$WORK/daemon.log" 2>&1 &
    DAEMON_PID=$!
    for _ in $(seq 200); do
      "${as[@]}" "${env[@]}" xscreensaver-command -activate >/dev/null 2>&1 && { ok=1; break; }
      kill -0 "$DAEMON_PID" 2>/dev/null || break
      sleep 0.2
    done
    [ "$ok" = 1 ] && break
    kill -0 "$DAEMON_PID" 2>/dev/null && break  # still running: no second one
    wait "$DAEMON_PID" 2>/dev/null
    echo "the screensaver ended before it answered (attempt $attempt):" >&2
    cat "$WORK/daemon.log" >&2
    sleep 1
  done
  [ "$ok" = 1 ] || { echo "the screensaver did not answer"; cat "$WORK/daemon.log"; return 1; }
  local pid=
  for _ in $(seq 300); do
    pid=$(pgrep -f "^spiral --root" | head -n 1)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "the screensaver did not start spiral:"; cat "$WORK/daemon.log"; return 1; }
  sleep 2
  grab root "$WORK/saver.ppm" || return 1
  python3 "$HERE/shows_spiral.py" "$WORK/saver.ppm" "$WORK/cool.png" "$WORK/warm.png" || return 1
  "${as[@]}" "${env[@]}" xscreensaver-command -deactivate >/dev/null 2>&1
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "spiral still runs after the screensaver deactivated"
    return 1
  fi
  if grep -i "spiral.*\(crash\|exited\|signal\)" "$WORK/daemon.log"; then
    echo "the screensaver saw spiral end badly"
    return 1
  fi
}

# The settings file reads as the screensaver's settings tool reads it, and
# the command it makes, with the defaults, is one the program takes.
settings_file_reads() {
  local args
  args=$(python3 "$HERE/saver_settings.py" "$SETTINGS") || return 1
  [[ " $args " == *" --root "* ]] || { echo "the command has no --root: $args"; return 1; }
  # Headless, without the window the screensaver would give.
  args=${args//--root/}
  # shellcheck disable=SC2086  # the arguments the settings tool would give
  timeout 20 "$BIN" --headless $args --frames 3 </dev/null >"$WORK/out" 2>"$WORK/err" || {
    echo "spiral --headless $args --frames 3: status $?"
    cat "$WORK/err"
    return 1
  }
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
  local pid
  for pid in $SPIRAL_PID $HOST_PID; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  SPIRAL_PID=
  HOST_PID=
}

check "-window-id draws into the window at scale 1" into_a_window -window-id 800 600 1
check "--window-id in hexadecimal into a window of scale 2" into_a_window --window-id 1280 1000 2
check "a preview smaller than the screen shows it shrunk" into_a_window -window-id 320 240 0
check "the program ends when its window goes" ends_with_its_window
check "-root draws into the root window" into_the_root
check "a window that does not exist is a fatal error" into_no_window
check "the settings file reads as the settings tool reads it" settings_file_reads
check "the screensaver daemon runs it and ends it" the_screensaver_runs_it

echo "saver_test: $PASSED passed, $FAILED failed"
[ "$FAILED" = 0 ]
