# The display window pushed about without a window manager, before Caps
# Lock (when any key that reaches the game ends it): resized far beyond
# the screen by another client, Alt+Enter held while Alt is let go before
# Return (whose auto-repeats then come without Alt), and a burst of Alt+Enter
# on a busy machine.
# Each time the program keeps running and ends normally on a key.
. "$(dirname "$0")/lib.sh"
XVFB_SCREEN=1280x1024
. "$(dirname "$0")/xsession.sh"

# size WINDOW: "w h" of its client area.
size() {
  timeout 5 xwininfo -id "$1" | awk '/Width:/{w=$2}/Height:/{h=$2}END{print w, h}'
}
alive() {  # alive DESCRIPTION
  if kill -0 $pid 2>/dev/null; then echo "ok: $1"; else
    wait $pid; fail "$1 (it ended with $?)"; echo "its standard error:"; tail -20 "$WORK/err"
  fi
}
quit() {  # quit DESCRIPTION
  press k
  wait_end
  check "$1: a key then ends it with 0" 0 "$rc"
}

# The program shares one processor with two busy loops and falls behind,
# as on a busy machine. busy_start, then busy_end.
busy_start() {
  local cpu
  cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
  busy=""
  for i in 1 2; do taskset -c "$cpu" sh -c 'while :; do :; done' & busy="$busy $!"; done
  taskset -a -p -c "$cpu" $pid >/dev/null
}
busy_end() { kill $busy; busy=""; }
trap 'kill $busy 2>/dev/null; end_session' EXIT

# 1. The largest size X allows, again and again while the program is busy
# (so that a resize can land in the middle of a frame): each time the
# window comes back within the screen.
start
busy_start
for n in $(seq 10); do
  timeout 5 xdotool windowsize "$display" 32767 32767
  for i in $(seq 50); do [ "$(size "$display")" = "1280 1024" ] && break; sleep 0.1; done
done
busy_end
sleep 1
alive "resized to 32767 x 32767 ten times, the program keeps running"
check "the display window is given back the screen's size" "1280 1024" "$(size "$display")"
quit "after the resize"

# 2. Alt+Enter with Alt let go first while Return stays down past the
# auto-repeat delay (3 s here): the repeats are part of Alt+Enter.
start
timeout 5 xdotool keydown alt keydown Return
sleep 0.3
timeout 5 xdotool keyup alt
sleep 3.5
timeout 5 xdotool keyup Return
sleep 0.5
alive "Return held on after Alt is let go"
# A Return of its own is a plain key again.
press Return
wait_end
check "after Alt+Enter with Alt let go first, a plain Return ends it with 0" 0 "$rc"

# 3. Forty Alt+Enter 5 ms apart while the program is busy. Each switch
# makes SDL read the keyboard anew, as it is by then, and a Return pressed
# with Alt may still wait in the queue after Alt's release was read.
start
busy_start
timeout 20 xdotool key --delay 5 $(for i in $(seq 40); do echo alt+Return; done)
sleep 1
busy_end
alive "forty fast Alt+Enter"
quit "after forty fast Alt+Enter"

finish
