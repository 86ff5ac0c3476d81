#!/usr/bin/env bash
# Installs the build into a temporary prefix as a user would and checks what
# it installed: the program runs from there, the desktop entry, metainfo and
# manual page pass their validators, the icons have their sizes, the window
# shows the 48-pixel icon and the class the desktop entry names; then builds
# the Debian package and runs lintian on it.
#
#   install_test.sh SOURCE_DIR BUILD_DIR APP_ID WM_PROPS
#
# Needs the Debian packages desktop-file-utils, appstream, man-db, dpkg-dev,
# lintian, imagemagick, xvfb, xdotool and python3.
set -u

SRC=${1:?usage: install_test.sh SOURCE_DIR BUILD_DIR APP_ID WM_PROPS}
BUILD=${2:?usage: install_test.sh SOURCE_DIR BUILD_DIR APP_ID WM_PROPS}
ID=${3:?usage: install_test.sh SOURCE_DIR BUILD_DIR APP_ID WM_PROPS}
WM_PROPS=${4:?usage: install_test.sh SOURCE_DIR BUILD_DIR APP_ID WM_PROPS}

for tool in desktop-file-validate appstreamcli man dpkg-shlibdeps lintian identify compare \
  Xvfb xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "install_test: '$tool' is missing; run scripts/deps.sh --test" >&2
    exit 1
  fi
done

WORK=$(mktemp -d)
XVFB_PID=
SPIRAL_PID=
cleanup() {
  if [ -n "$SPIRAL_PID" ]; then kill "$SPIRAL_PID" 2>/dev/null; wait "$SPIRAL_PID" 2>/dev/null; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Runs a command quietly; on failure shows its output.
check() {
  local what=$1
  shift
  if ! "$@" >"$WORK/out" 2>&1; then
    cat "$WORK/out"
    fail "$what"
  fi
}

PREFIX=$WORK/prefix
if ! cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1; then
  cat "$WORK/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# --- what is installed, and nothing else -----------------------------------
expected="bin/spiral
share/applications/$ID.desktop
share/doc/spiral/changelog.gz
share/doc/spiral/copyright
share/icons/hicolor/128x128/apps/$ID.png
share/icons/hicolor/256x256/apps/$ID.png
share/icons/hicolor/48x48/apps/$ID.png
share/icons/hicolor/scalable/apps/$ID.svg
share/man/man6/spiral.6.gz
share/metainfo/$ID.metainfo.xml
share/xscreensaver/config/spiral.xml"
installed=$(cd "$PREFIX" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$installed")
  fail "the installed files are not the expected ones (< expected, > installed)"
fi

# --- the program ----------------------------------------------------------
SPIRAL=$PREFIX/bin/spiral
version=$("$SPIRAL" --version 2>&1) || fail "spiral --version: status $?"
[[ $version =~ ^spiral\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "spiral --version said '$version'"
"$SPIRAL" --help >"$WORK/help" 2>&1 || fail "spiral --help: status $?"
grep -q '^usage: spiral' "$WORK/help" || fail "spiral --help shows no usage line"

# --- desktop entry, metainfo, manual page ---------------------------------
DESKTOP=$PREFIX/share/applications/$ID.desktop
check "desktop-file-validate" desktop-file-validate "$DESKTOP"
check "appstreamcli validate" appstreamcli validate --no-net "$PREFIX/share/metainfo/$ID.metainfo.xml"
grep -qx "Icon=$ID" "$DESKTOP" || fail "the desktop entry does not name the icon $ID"
# The menu starts the spiral capped, as the page does; the uncapped run is
# an action of its own whose name warns of the flashing.
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$DESKTOP")
[ "$exec_line" = "spiral --fps 30" ] || fail "the desktop entry runs '$exec_line', not 'spiral --fps 30'"
sed -n '/^\[Desktop Action uncapped\]/,$p' "$DESKTOP" | grep -qx 'Exec=spiral' ||
  fail "the desktop entry has no uncapped action"
sed -n '/^\[Desktop Action uncapped\]/,$p' "$DESKTOP" | grep -q '^Name=.*Flash' ||
  fail "the uncapped action's name does not warn of flashing"

MANPAGE=$PREFIX/share/man/man6/spiral.6.gz
if ! MANWIDTH=80 man --warnings -l "$MANPAGE" >"$WORK/man.txt" 2>"$WORK/man.err" ||
  [ -s "$WORK/man.err" ]; then
  cat "$WORK/man.err"
  fail "man -l spiral.6.gz"
fi
grep -q 'SYNOPSIS' "$WORK/man.txt" || fail "the rendered manual page has no SYNOPSIS"
# The manual page and --help name the same options.
options() { grep -o -- '--[a-z][a-z-]*' | LC_ALL=C sort -u; }
help_options=$(options <"$WORK/help")
man_options=$(zcat "$MANPAGE" | sed 's/\\-/-/g' | options)
if [ "$help_options" != "$man_options" ]; then
  diff <(echo "$help_options") <(echo "$man_options")
  fail "--help and the manual page name different options (< --help, > manual)"
fi

# --- icons -----------------------------------------------------------------
for size in 48 128 256; do
  icon=$PREFIX/share/icons/hicolor/${size}x$size/apps/$ID.png
  got=$(identify -format '%w %h' "$icon" 2>&1)
  [ "$got" = "$size $size" ] || fail "the $size-pixel icon is $got"
done
python3 -c '
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
assert len(root.findall(".//{http://www.w3.org/2000/svg}circle")) > 100
' "$PREFIX/share/icons/hicolor/scalable/apps/$ID.svg" >"$WORK/out" 2>&1 ||
  { cat "$WORK/out"; fail "the scalable icon is not an SVG of circles"; }
# The icons are made from a frame of the program's own; it still draws it.
"$SPIRAL" --headless --keys '400{Enter}' --frames 1500 --screenshot "$WORK/frame.png" ||
  fail "the frame run: status $?"
differ=$(compare -metric AE "$SRC/data/icon-frame.png" "$WORK/frame.png" null: 2>&1)
if [ "$differ" != "0" ]; then
  fail "data/icon-frame.png is no longer what the program draws ($differ pixels differ); remake it with
    build/app/spiral --headless --keys '400{Enter}' --frames 1500 --screenshot data/icon-frame.png"
fi

# --- the window: its class and its icon -----------------------------------
# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
if start_xvfb "$WORK" >"$WORK/xvfb.txt"; then
  unset SDL_VIDEODRIVER SDL_VIDEO_X11_WMCLASS
  # As the menu starts it: the desktop entry's command, from the prefix.
  read -r -a exec_words <<<"$exec_line"
  timeout 60 "$PREFIX/bin/${exec_words[0]}" "${exec_words[@]:1}" </dev/null >/dev/null \
    2>"$WORK/window.err" &
  SPIRAL_PID=$!
  WIN=$(timeout 15 xdotool search --sync --name '^spiral( |$)' 2>/dev/null | head -n 1)
  if [ -z "$WIN" ]; then
    cat "$WORK/window.err"
    fail "no window named spiral appeared"
  elif "$WM_PROPS" "$WIN" "$WORK/window-icon.rgba" >"$WORK/props" 2>&1; then
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP")
    grep -qx "class [^ ]* $wm_class" "$WORK/props" ||
      fail "the window's class ($(head -n 1 "$WORK/props")) is not the desktop entry's StartupWMClass '$wm_class'"
    grep -qx "icon 48 48" "$WORK/props" || fail "the window's icon: $(tail -n 1 "$WORK/props")"
    convert "$PREFIX/share/icons/hicolor/48x48/apps/$ID.png" -depth 8 "rgba:$WORK/icon-48.rgba"
    cmp -s "$WORK/icon-48.rgba" "$WORK/window-icon.rgba" ||
      fail "the window's icon is not the installed 48-pixel icon"
  else
    cat "$WORK/props"
    fail "wm_props"
  fi
  # Capped: once the rate display shows, the title says 30 frames a second
  # at most.
  if [ -n "$WIN" ]; then
    timeout 5 xdotool windowfocus --sync "$WIN" && xdotool type --delay 30 '400' &&
      xdotool key Return || fail "cannot type into the window"
    title=
    for _ in $(seq 60); do
      title=$(xdotool getwindowname "$WIN" 2>/dev/null)
      [[ $title =~ \ ([0-9]+)\ frames/s ]] && break
      sleep 0.1
    done
    if ! [[ $title =~ \ ([0-9]+)\ frames/s ]] || [ "${BASH_REMATCH[1]}" -gt 30 ]; then
      fail "the menu's run is not capped at 30 frames a second: its title is '$title'"
    fi
  fi
  # A termination signal ends the program as F10 does.
  kill "$SPIRAL_PID"
  wait "$SPIRAL_PID"
  status=$?
  SPIRAL_PID=
  [ "$status" -eq 0 ] || { cat "$WORK/window.err"; fail "the window run ended with status $status"; }
else
  cat "$WORK/xvfb.txt"
  fail "Xvfb did not start"
fi

# --- the Debian package ----------------------------------------------------
if cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/package" >"$WORK/cpack.log" 2>&1; then
  deb=$(ls "$WORK"/package/*.deb)
  dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "the package does not depend on SDL2"
  dpkg-deb -c "$deb" | grep >/dev/null ' \./usr/games/spiral$' || fail "the package has no usr/games/spiral"
  # Errors and warnings fail; what lintian only notes is shown.
  if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$WORK/lintian.log" 2>&1; then
    fail "lintian:"
  fi
  grep -v 'running with root privileges' "$WORK/lintian.log"
else
  cat "$WORK/cpack.log"
  fail "cpack"
fi

if [ "$failures" -ne 0 ]; then
  echo "install_test: $failures failed"
  exit 1
fi
echo "ok"
