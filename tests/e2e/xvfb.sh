# Sourced by the end-to-end tests: a private X server.
#
# start_xvfb DIR [DEPTH [SIZE]] starts Xvfb at SIZE pixels (1280x1024 unless
# given) and DEPTH bits a pixel (24 unless given), which picks a free
# display number itself and writes it to a file in DIR once it accepts
# connections; then exports DISPLAY and sets XVFB_PID. On failure it prints the server's log and returns 1. The
# caller kills $XVFB_PID when done.
start_xvfb() {
  local dir=$1 depth=${2:-24} size=${3:-1280x1024}
  Xvfb -displayfd 3 -screen 0 "${size}x$depth" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ! [ -s "$dir/display" ]; then
    echo "Xvfb did not start:"
    cat "$dir/xvfb.log"
    return 1
  fi
  DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
  export DISPLAY
}
