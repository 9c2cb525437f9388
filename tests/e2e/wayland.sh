# The real program on the SDL2 backend under a Wayland compositor: weston,
# nested in a virtual X server of our own, which gives it a seat, so that
# XTest key events reach the program as Wayland keyboard events. The
# program sees no DISPLAY: only Wayland. Its protocol traffic
# (WAYLAND_DEBUG) shows the windows mapping and the frames.
. "$(dirname "$0")/lib.sh"
XVFB_SCREEN=1600x1000
. "$(dirname "$0")/xsession.sh"
command -v weston >/dev/null || { echo "FAIL: weston is not installed"; exit 1; }
W=1600 H=1000

# A private runtime folder and a socket name of our own: other tests run
# compositors at the same time.
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket="skyvex-test-$$"
weston --backend=x11-backend.so --use-pixman --width=$W --height=$H --no-config --idle-time=0 \
  --socket="$socket" --log="$WORK/weston.log" >/dev/null 2>&1 &
wm=$!  # the exit trap ends it as it would a window manager
for i in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { cat "$WORK/weston.log"; fail "weston starts"; finish; }
# The keys are XTest events on the virtual X server: they reach weston
# only while its window has the X server's input focus. That focus is
# given before the program starts and never moved after: weston answers
# the X focus leaving its window with a keyboard leave to its client, and
# a focus that goes and comes back quickly can leave the client without
# the keyboard for good. The focus is set and read back until it holds.
focus_compositor() {
  wwin=$(timeout 5 xdotool search --class weston 2>/dev/null | head -1)
  for i in $(seq 20); do
    timeout 5 xdotool windowfocus --sync "$wwin" 2>/dev/null
    [ -n "$wwin" ] && [ "$(timeout 5 xdotool getwindowfocus 2>/dev/null)" = "$wwin" ] && return 0
    sleep 0.2
  done
  return 1
}
focus_compositor || fail "weston's window takes the X server's input focus"

# The wl_surface behind the toplevel titled $1, and how many buffers it
# has committed, from the protocol log $2.
surface_of() {
  awk -v title="\"$1\"" '
    /get_xdg_surface\(new id xdg_surface@/ { match($0, /xdg_surface@[0-9]+/); x = substr($0, RSTART, RLENGTH)
                                             match($0, /wl_surface@[0-9]+/); surf[x] = substr($0, RSTART, RLENGTH) }
    /get_toplevel\(new id xdg_toplevel@/ { match($0, /xdg_surface@[0-9]+/); x = substr($0, RSTART, RLENGTH)
                                           match($0, /xdg_toplevel@[0-9]+/); top[substr($0, RSTART, RLENGTH)] = surf[x] }
    /set_title\(/ { match($0, /xdg_toplevel@[0-9]+/); t = substr($0, RSTART, RLENGTH)
                    if (index($0, "set_title(" title ")")) found = top[t] }
    END { print found }' "$2"
}
toplevel_of() {
  grep -o "xdg_toplevel@[0-9]*.set_title(\"$1\")" "$2" | tail -1 | cut -d. -f1
}
commits() { grep -c -- "-> $1.commit()" "$2"; }
# Waits up to 5 s for the program to send request $1.
sent() {
  for i in $(seq 50); do grep -q -- "-> $1" "$WORK/err" && return 0; sleep 0.1; done
  return 1
}

start() {
  rm -rf "$XDG_STATE_HOME"  # the usual places each time
  env -u DISPLAY WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client "$SKYVEX" >"$WORK/out" 2>"$WORK/err" &
  pid=$!
  for i in $(seq 200); do
    console=$(surface_of Skyvex "$WORK/err")
    shown=$(surface_of "Skyvex display" "$WORK/err")
    if [ -n "$console" ] && [ -n "$shown" ] &&
       grep -q -- "-> $console.attach(wl_buffer" "$WORK/err" && grep -q -- "-> $shown.attach(wl_buffer" "$WORK/err"; then
      return
    fi
    sleep 0.1
  done
  fail "both windows map (console [$console], display [$shown])"
}
# Keys reach the program only while the compositor has given it the
# keyboard: the last keyboard enter or leave it was sent is an enter.
# (On a loaded machine that can come well after the windows map.)
has_keyboard() {
  for i in $(seq 100); do
    [ "$(grep -o 'wl_keyboard@[0-9]*\.\(enter\|leave\)(' "$WORK/err" | tail -1 | sed 's/.*\.//')" = "enter(" ] &&
      return 0
    sleep 0.1
  done
  return 1
}
# How many presses of the key with evdev code $1 the program has been sent.
presses_seen() { grep -c "wl_keyboard@[0-9]*\.key([0-9]*, [0-9]*, $1, 1)" "$WORK/err"; }
# Presses xdotool key $1 and waits up to 3 s until the program has been
# sent the press of evdev code $2, so that a key the program never got is
# told apart from one it got and ignored.
press_to_program() {  # press_to_program XDOTOOL_KEY EVDEV_CODE
  before=$(presses_seen $2)
  press "$1"
  for i in $(seq 30); do [ "$(presses_seen $2)" -gt "$before" ] && return 0; sleep 0.1; done
  fail "$1 reaches the program (X focus $(timeout 5 xdotool getwindowfocus 2>/dev/null), weston's window $wwin)"
  echo "the program's last keyboard events:"; grep 'wl_keyboard@' "$WORK/err" | grep -v keymap | tail -6
}
# The colour at x, y of the compositor's output, as "r,g,b".
pixel() { convert "$WORK/screen.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }

# 1. Both windows map with their titles under the launcher's app id, and
# frames keep coming. Alt+Enter makes the display fill the screen, the
# picture scaled with its aspect kept (black bars left and right), and
# back; Caps Lock then Q ends the program with 0.
start
check "the windows' app id is the launcher's name" 'set_app_id("skyvex")' \
  "$(grep -o 'set_app_id("[^"]*")' "$WORK/err" | sort -u)"
before=$(commits "$shown" "$WORK/err")
sleep 2
after=$(commits "$shown" "$WORK/err")
awk "BEGIN { exit !($after - $before >= 5) }" || fail "frames run: the display committed $((after - before)) pictures in 2 s"
has_keyboard || fail "the compositor gives the program the keyboard"
# evdev key codes: Caps Lock 58, Return 28, Q 16.
press_to_program Caps_Lock 58
press_to_program alt+Return 28
display=$(toplevel_of "Skyvex display" "$WORK/err")
sent "$display.set_fullscreen" || fail "Alt+Enter asks for fullscreen"
# 640 x 480 scaled by 1000/480 is 1333 pixels wide: bars of 133 pixels.
# The compositor and the program take a few frames to get there: the
# screen is captured until it shows a bar and the picture (up to 10 s).
for i in $(seq 20); do
  sleep 0.5
  timeout 20 import -window root "$WORK/screen.png"
  [ "$(pixel 60 500)" = "0,0,0" ] && [ "$(pixel 150 500)" != "0,0,0" ] && break
done
check "left bar" "0,0,0" "$(pixel 60 500)"
check "right bar" "0,0,0" "$(pixel 1540 500)"
for x in 150 1450; do
  [ "$(pixel $x 500)" != "0,0,0" ] || fail "the picture reaches x = $x"
done
press_to_program alt+Return 28
sent "$display.unset_fullscreen" || fail "Alt+Enter again leaves fullscreen"
press_to_program q 16
wait_end
check "Caps Lock then Q under Wayland: exit code" 0 "$rc"
xdotool key Caps_Lock

# 2. Told to end (SIGTERM, as a session ending does): it ends with 0.
start
kill -TERM $pid
wait_end
check "SIGTERM under Wayland: exit code" 0 "$rc"

# 3. windows = one: a single toplevel, the console's pane and the picture
# in it. After Caps Lock the hold waits for a click on the picture, the
# pointer shown meanwhile (no lock asked for, no cursor taken away) and
# the console says so once; a click on the picture's part (the pointer
# placed by where the compositor reports it in the window: weston places
# windows as it likes) asks for the lock, and the compositor grants it.
rm -rf "$XDG_STATE_HOME"
env -u DISPLAY SKYVEX_WINDOWS=one WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client "$SKYVEX" >"$WORK/out" 2>"$WORK/err" &
pid=$!
for i in $(seq 200); do
  one=$(surface_of Skyvex "$WORK/err")
  [ -n "$one" ] && grep -q -- "-> $one.attach(wl_buffer" "$WORK/err" && break
  sleep 0.1
done
check "one window: a single toplevel" 1 "$(grep -c 'set_title(' "$WORK/err")"
sleep 3  # the world made and the picture drawn
has_keyboard || fail "the compositor gives the one window the keyboard"
press_to_program Caps_Lock 58
sent_line() { for i in $(seq 50); do grep -q "$1" "$WORK/err" && return 0; sleep 0.1; done; return 1; }
sent_line "Click the picture to hold the pointer" || fail "the console says a click holds the pointer"
check "said once" 1 "$(grep -c 'Click the picture to hold the pointer' "$WORK/err")"
# The pointer swept over the screen until it is over the window (the
# compositor then tells the program where, in the window's pixels).
entered() { grep -qE "wl_pointer@[0-9]+\.enter\([0-9]+, $one," "$WORK/err"; }
for y in 300 500 700 200 800; do
  for x in 400 800 1200 200 600 1000 1400; do
    timeout 5 xdotool mousemove $x $y; sleep 0.2
    entered && break 2
  done
done
entered || fail "the pointer comes over the window"
timeout 5 xdotool mousemove_relative 5 5; sleep 0.5
grep -q -- "-> zwp_pointer_constraints_v1@[0-9]*.lock_pointer" "$WORK/err" && fail "no lock asked for before the click"
grep -q -- "set_cursor([0-9]*, nil" "$WORK/err" && fail "the pointer stays shown while the hold waits"
# Then over the picture, beside the 528-pixel pane: the pointer swept on
# until the program is told it is at an x from 600 to 1100 in the window.
# Where the window is on the screen is the compositor's (it may still move
# it on a busy machine), so the sweep looks rather than computes.
pointer_x() {  # the x the program was last told, or "out" after a leave
  grep -oE "wl_pointer@[0-9]+\.(enter\([0-9]+, $one, [0-9]+|motion\([0-9]+, [0-9]+|leave\()" "$WORK/err" |
    tail -1 | sed 's/.*leave($/out/; s/.* //'
}
on_picture() { at=$(pointer_x); [ "$at" != out ] && [ "${at:-0}" -ge 600 ] && [ "${at:-0}" -le 1100 ]; }
# From where it came over the window: right and left of it, then the
# other rows.
for row in $y 300 500 700 200 800; do
  for dx in 0 100 -100 200 -200 300 -300 400 -400 500 -500 600 -600 700 -700 800 -800; do
    [ $((x + dx)) -gt 0 ] || continue
    timeout 5 xdotool mousemove $((x + dx)) $row
    for i in $(seq 10); do sleep 0.1; on_picture && break 3; done
  done
done
on_picture || fail "the pointer comes over the picture ($(pointer_x))"
timeout 5 xdotool click 1
for i in $(seq 100); do grep -q -- "-> zwp_pointer_constraints_v1@[0-9]*.lock_pointer" "$WORK/err" && break; sleep 0.1; done
grep -q -- "-> zwp_pointer_constraints_v1@[0-9]*.lock_pointer" "$WORK/err" || fail "the click on the picture asks for the lock"
for i in $(seq 100); do grep -q "zwp_locked_pointer_v1@[0-9]*.locked()" "$WORK/err" && break; sleep 0.1; done
grep -q "zwp_locked_pointer_v1@[0-9]*.locked()" "$WORK/err" || fail "the compositor grants the lock after the click"
press_to_program q 16
wait_end
check "one window under Wayland: Q quits with 0" 0 "$rc"
xdotool key Caps_Lock

# 4. Weston's headless backend offers no seat, which this SDL cannot start
# without: the program says so and ends with 2, or with DISPLAY set it
# opens its windows on X11 instead.
weston --backend=headless-backend.so --no-config --idle-time=0 --socket="$socket-headless" \
  --log="$WORK/headless.log" >/dev/null 2>&1 &
wm="$wm $!"
for i in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket-headless" ] && break; sleep 0.1; done
env -u DISPLAY WAYLAND_DISPLAY="$socket-headless" timeout 20 "$SKYVEX" >"$WORK/out" 2>"$WORK/err"
check "seatless compositor, no DISPLAY: exit code" 2 "$?"
grep -q "Wayland compositor offers no keyboard or pointer" "$WORK/err" || fail "it says why: $(cat "$WORK/err")"
WAYLAND_DISPLAY="$socket-headless" "$SKYVEX" >"$WORK/out" 2>"$WORK/err" &
pid=$!
for i in $(seq 100); do
  timeout 5 xdotool search --name '^Skyvex display$' >/dev/null 2>&1 && break
  sleep 0.1
done
timeout 5 xdotool search --name '^Skyvex display$' >/dev/null 2>&1 || fail "with DISPLAY set it opens its windows on X11"
kill -TERM $pid
wait_end
check "seatless compositor, X11 instead: exit code" 0 "$rc"

finish
