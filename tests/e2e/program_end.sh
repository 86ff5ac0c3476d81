# Sourced by the end-to-end tests: the end of the program they started in
# the background, as $SPIRAL_PID, with its standard error in $WORK/err.
#
# expect_end STATUS SECONDS waits up to SECONDS for the program to end, and
# checks that it ended with STATUS; it asks the (maybe frozen) display
# nothing. It clears SPIRAL_PID once the program is gone.
expect_end() {
  local want=$1 seconds=$2 rc
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$SPIRAL_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$SPIRAL_PID" 2>/dev/null; then
    echo "the program did not end within $seconds s"
    return 1
  fi
  wait "$SPIRAL_PID"
  rc=$?
  SPIRAL_PID=
  [ "$rc" = "$want" ] || { echo "exit status $rc, expected $want:"; cat "$WORK/err"; return 1; }
}
