# The program's windows destroyed by another client (xdotool windowclose),
# without and with a window manager (openbox), before and after Caps Lock:
# each time the program ends with 0, without an X error. Then SIGTERM: it
# ends the program with 0, and within a few seconds even while another
# client holds the X server ($3, the xgrab helper) and the program waits on
# it. (Closing the windows the usual way is in xvfb.sh.)
. "$(dirname "$0")/lib.sh"
XGRAB=$3
XVFB_SCREEN=1280x1024
. "$(dirname "$0")/xsession.sh"
command -v openbox >/dev/null || { echo "FAIL: openbox is not installed"; exit 1; }

# Waits up to 10 s for skyvex to end, as wait_end does, and says in $took
# how many tenths of a second that took.
wait_end_timed() {
  local start=$(date +%s%N)
  wait_end
  took=$((($(date +%s%N) - start) / 100000000))
}

destroyed() {  # destroyed WINDOW-MANAGER
  for caps in before after; do
    for which in console display; do
      start
      if [ $caps = after ]; then press Caps_Lock; sleep 0.5; fi
      timeout 5 xdotool windowclose "${!which}"
      wait_end
      check "$1, $caps Caps Lock, the $which destroyed: exit code" 0 "$rc"
      check "$1, $caps Caps Lock, the $which destroyed: no X error" "" "$(grep -m1 'X Error' "$WORK/err")"
    done
  done
}

terminated() {  # terminated WINDOW-MANAGER
  start
  press Caps_Lock
  kill -TERM $pid
  wait_end
  check "$1: SIGTERM ends it with 0" 0 "$rc"

  # xgrab prints "held" once it holds the server; the program is then
  # stuck in its next frame's call to the server.
  start
  press Caps_Lock
  "$XGRAB" 30 >"$WORK/grab" &
  grab=$!
  for i in $(seq 50); do [ -s "$WORK/grab" ] && break; sleep 0.1; done
  sleep 0.5
  kill -TERM $pid
  wait_end_timed
  kill $grab
  wait $grab 2>/dev/null
  check "$1, the server held by another client: SIGTERM ends it, by the signal" 143 "$rc"
  [ "$took" -le 60 ] || fail "$1: ended within 6 s of SIGTERM (took $took tenths)"
}

destroyed "no window manager"
terminated "no window manager"
start_openbox
destroyed "openbox"
terminated "openbox"

finish
