# The real program on the SDL2 backend in a virtual X server (Xvfb), driven
# by real X key events (XTest, through xdotool). $3 is the xclose helper.
. "$(dirname "$0")/lib.sh"
XCLOSE=$3
XVFB_SCREEN=1920x1080
. "$(dirname "$0")/xsession.sh"

# 1. Both windows; the console shows text; Caps Lock, then Q, ends it with 0.
start
timeout 20 import -window "$console" "$WORK/console.png"
dark=$(convert "$WORK/console.png" -colorspace Gray -format '%[fx:minima]' info:)
white=$(convert "$WORK/console.png" -colorspace Gray -format '%[fx:maxima]' info:)
check "console has a white background" 1 "$white"
awk "BEGIN { exit !($dark < 0.3) }" || fail "console shows dark text (darkest gray $dark)"
timeout 20 import -window "$display" "$WORK/display.png"
check "display window is 640 x 480" "640x480" "$(convert "$WORK/display.png" -format '%wx%h' info:)"
press Caps_Lock
press q
wait_end
check "Caps Lock then Q exit code" 0 "$rc"
press Caps_Lock  # the X server keeps the lock state; put it back

# 2. Before Caps Lock: Alt+letter is a system key and does nothing; any
# plain letter ends the program.
start
press alt+k
sleep 0.3
kill -0 $pid 2>/dev/null || fail "Alt+K must not quit"
press k
wait_end
check "a letter before Caps Lock exit code" 0 "$rc"

# Before Caps Lock also keys the game has no use for end it: the Super
# key, Scroll Lock, the context-menu key.
for key in Super_L Scroll_Lock Menu; do
  start
  press $key
  wait_end
  check "$key before Caps Lock exit code" 0 "$rc"
done

# 3. Closing the console window ends it with 0.
start
timeout 5 "$XCLOSE" Skyvex
wait_end
check "closing the console exit code" 0 "$rc"

# 4. Alt+S saves the picture shown: paused, so that the display window
# holds still, the file must equal a capture of the window; a second press
# makes a second file.
export XDG_PICTURES_DIR="$WORK/pictures"
start
press Caps_Lock
press p
sleep 0.5
timeout 20 import -window "$display" "$WORK/shown.png"
for n in 1 2; do
  press alt+s
  for i in $(seq 50); do [ "$(grep -c 'screenshot saved to' "$WORK/err")" -ge $n ] && break; sleep 0.1; done
done
press q
wait_end
press Caps_Lock
check "Alt+S twice, then Q: exit code" 0 "$rc"
shots=$(sed -n 's/^skyvex: screenshot saved to //p' "$WORK/err")
check "two screenshot lines on standard error" 2 "$(echo "$shots" | grep -c .)"
check "two files in the pictures folder" 2 "$(ls "$WORK/pictures/Skyvex" | grep -c '^skyvex-.*\.png$')"
for shot in $shots; do
  case "$shot" in "$WORK/pictures/Skyvex/"*) ;; *) fail "screenshot in the pictures folder: $shot" ;; esac
  check "screenshot size" "640x480" "$(convert "$shot" -format '%wx%h' info:)"
  check "screenshot equals the display window" 0 "$(compare -metric AE "$shot" "$WORK/shown.png" null: 2>&1)"
  # The world drawn: a hundred pixels or more neither black nor near the
  # fog colour (the followed ship alone covers some 500 when the ground
  # lies far below in the fog; a picture of fog alone has none).
  drawn=$(convert "$shot" -fuzz 8% -fill black -opaque '#202040' -fuzz 0 -fill white +opaque black \
    -colorspace Gray -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$drawn" -ge 100 ] || fail "screenshot shows the world, not only fog ($drawn pixels apart from fog)"
done
unset XDG_PICTURES_DIR

finish
