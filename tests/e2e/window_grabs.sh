# Sourced by the tests of a window under X: waiting for and looking at the
# program's window. The test defines WORK (a scratch folder), WIN (the
# window's id, for grab), COMPARE (the screenshot comparer) and sources
# program_end.sh (expect_end) first.

# Waits up to $2 seconds for the program to end and checks that it ended
# with status $1 and took its window with it.
expect_exit() {
  expect_end "$1" "$2" || return 1
  if xdotool search --name '^spiral( |$)' >/dev/null 2>&1; then
    echo "the window is still there after the program ended"
    return 1
  fi
}

grab() { timeout 10 import -window "$WIN" -depth 8 "ppm:$1"; }

# Grabs until the window shows the screenshot $1 at scale $2 (with the
# cursor cell $3 $4 inverted, if given), for at most 10 s.
expect_shown() {
  for _ in $(seq 40); do
    grab "$WORK/grab.ppm" && python3 "$COMPARE" "$WORK/grab.ppm" "$@" >"$WORK/compare.txt" && return 0
    sleep 0.25
  done
  echo "the window never showed $1:"
  cat "$WORK/compare.txt"
  return 1
}

# Grabs until two grabs in a row are the same, for at most 10 s.
grab_still() {
  grab "$WORK/still.ppm" || return 1
  for _ in $(seq 20); do
    sleep 0.3
    grab "$1" || return 1
    cmp -s "$1" "$WORK/still.ppm" && return 0
    cp "$1" "$WORK/still.ppm"
  done
  echo "the window never stood still"
  return 1
}

# Grabs until two grabs in a row differ (the animation runs), for at most
# 10 s.
expect_animates() {
  grab "$WORK/a.ppm" || return 1
  for _ in $(seq 40); do
    sleep 0.25
    grab "$WORK/b.ppm" || return 1
    cmp -s "$WORK/a.ppm" "$WORK/b.ppm" || return 0
  done
  echo "the window did not change in 10 s of animation"
  return 1
}

# Waits up to 5 s for the file $1 to exist and not be empty.
wait_for_file() {
  for _ in $(seq 50); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "$1 did not appear"
  return 1
}
