# A virtual X server of our own for the tests that run the real program,
# and the helpers that drive it. Source lib.sh first and set XVFB_SCREEN
# (WIDTHxHEIGHT). A window manager or other helper the test starts goes in $wm.
for tool in Xvfb xdotool xwininfo xset import convert; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# Xvfb picks a free display number and writes it to fd 3.
# Auto-repeat starts only after 3 s, so that a held Caps Lock toggles once.
# -noreset: by default the server starts afresh each time its last client
# leaves, and refuses clients meanwhile; between two of the program's runs
# that could refuse the second one ("x11 not available").
Xvfb -displayfd 3 -screen 0 ${XVFB_SCREEN}x24 -nolisten tcp -noreset -ardelay 3000 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
xvfb=$!
# At the end the server is waited for, so that the next test's server
# never meets this one still going down.
end_session() {
  kill -9 $pid 2>/dev/null
  kill $wm 2>/dev/null
  kill $xvfb 2>/dev/null
  wait $xvfb 2>/dev/null
  rm -rf "$WORK"
}
trap end_session EXIT
for i in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$WORK/display")"
# The server takes clients once it answers one.
for i in $(seq 50); do timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
unset WAYLAND_DISPLAY
cd "$(dirname "$SKYVEX")"

# How many pixels differ between $WORK/A.png and $WORK/B.png.
differ() { compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | sed 's/ .*//'; }
# Captures window WINDOW into $WORK/NAME.png once it holds still: the first
# capture after FIRST seconds, then again every STEP seconds until two in a
# row are the same (at most 50 times), or the same in the part PART
# (WxH+X+Y) when it is given; false when they never are.
settled() {  # settled WINDOW NAME FIRST STEP [PART]
  sleep "$3"
  timeout 20 import -window "$1" "$WORK/$2.png"
  for i in $(seq 50); do
    sleep "$4"
    timeout 20 import -window "$1" "$WORK/again.png"
    convert "$WORK/$2.png" ${5:+-crop "$5" +repage} "$WORK/settled-a.png"
    convert "$WORK/again.png" ${5:+-crop "$5" +repage} "$WORK/settled-b.png"
    [ "$(differ settled-a settled-b)" = 0 ] && return 0
    mv "$WORK/again.png" "$WORK/$2.png"
  done
  return 1
}

# Starts skyvex in the background, with the arguments given after it, and
# waits for both of its windows (up to 30 s: the sanitizer build on a
# loaded machine starts slowly). The windows open at their usual places,
# the last run's kept places forgotten, unless the first word is "kept".
start() {
  if [ "$1" = kept ]; then shift; else rm -rf "$XDG_STATE_HOME"; fi
  "$SKYVEX" "$@" >"$WORK/out" 2>"$WORK/err" &
  pid=$!
  for i in $(seq 300); do
    console=$(timeout 5 xdotool search --name '^Skyvex$' 2>/dev/null | head -1)
    display=$(timeout 5 xdotool search --name '^Skyvex display$' 2>/dev/null | head -1)
    [ -n "$console" ] && [ -n "$display" ] && break
    kill -0 $pid 2>/dev/null || break  # it has ended: no windows to wait for
    sleep 0.1
  done
  if [ -z "$console" ] || [ -z "$display" ]; then
    fail "the console and display windows appear"
    echo "its standard error:"; head -20 "$WORK/err"
  fi
  sleep 0.5
  timeout 5 xdotool windowfocus --sync "$console" 2>/dev/null
}
# Presses and releases a key as a person does, held for a third of a
# second: a press and release inside one frame's message drain would set
# and clear the key state before the frame looks at it (on a loaded
# machine a frame can take a tenth of a second).
press() {
  timeout 5 xdotool keydown "$1"
  sleep 0.3
  timeout 5 xdotool keyup "$1"
}
# Starts openbox as $wm and waits up to 5 s for it to announce itself on
# the root window, so that the windows made after it get its frames.
start_openbox() {
  openbox >"$WORK/openbox.log" 2>&1 &
  wm=$!
  for i in $(seq 50); do
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    sleep 0.1
  done
}
# Waits up to SECONDS (10 unless given) for skyvex to end; its exit code
# goes into $rc.
wait_end() {  # wait_end [SECONDS]
  for i in $(seq $((${1:-10} * 10))); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then kill -9 $pid; wait $pid 2>/dev/null; rc="still running"; return; fi
  wait $pid; rc=$?
}
