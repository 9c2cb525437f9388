# The real program on the SDL2 backend in a virtual X server (Xvfb), driven
# by real X key events (XTest, through xdotool). $3 and $4 are the xclose
# and xcursor helpers. SKYVEX_SHOTS, if set, is a folder that gets a
# picture of the key help, one of the console's lines and the display's
# with the frame rate and "Paused", and with the crosshair.
. "$(dirname "$0")/lib.sh"
XCLOSE=$3
XCURSOR=$4
XVFB_SCREEN=1920x1080
. "$(dirname "$0")/xsession.sh"

# Captures the display window into $WORK/NAME.png once the picture holds
# still: paused, the chase camera still eases toward its rest view, a
# degree a frame, for up to a few seconds. Two captures in a row that
# agree end the wait (up to 10 s); the first comes half a second after the
# call, time for a few frames to take the last input.
capture_settled() { settled "$display" "$1" 0.5 0.2 || fail "the paused display holds still ($1)"; }

# 1. Both windows; the console shows text; Caps Lock, then Q, ends it with 0.
start
timeout 20 import -window "$console" "$WORK/console.png"
dark=$(convert "$WORK/console.png" -colorspace Gray -format '%[fx:minima]' info:)
white=$(convert "$WORK/console.png" -colorspace Gray -format '%[fx:maxima]' info:)
check "console has a white background" 1 "$white"
awk "BEGIN { exit !($dark < 0.3) }" || fail "console shows dark text (darkest gray $dark)"
timeout 20 import -window "$display" "$WORK/display.png"
check "display window is 640 x 480" "640x480" "$(convert "$WORK/display.png" -format '%wx%h' info:)"
for which in console display; do
  check "the $which carries the program's icon" "_NET_WM_ICON(CARDINAL) = 	Icon (64 x 64):" \
    "$(timeout 5 xprop -id "${!which}" _NET_WM_ICON | head -1)"
done
press Caps_Lock
press q
wait_end
check "Caps Lock then Q exit code" 0 "$rc"
# The program puts the desktop's Caps Lock back as it was at start: off
# after Caps Lock and Q; on again when it was on before (the program's
# Caps Lock turned it off).
caps() { timeout 5 xset q | sed -n 's/.*Caps Lock: *\([a-z]*\).*/\1/p'; }
check "Caps Lock after Caps Lock and Q" off "$(caps)"
timeout 5 xdotool key Caps_Lock
start
press Caps_Lock
press q
wait_end
check "Caps Lock on at start: exit code" 0 "$rc"
check "Caps Lock on at start: on again at the end" on "$(caps)"
timeout 5 xdotool key Caps_Lock

# 1b. No font to be had (the one SKYVEX_FONT names cannot be opened, or
# fontconfig knows none): the console still shows its lines, in its
# built-in font, and says so on standard error.
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' "$WORK/fontcache" >"$WORK/nofonts.conf"
for case in "SKYVEX_FONT=$WORK/no-such-font.ttf" "FONTCONFIG_FILE=$WORK/nofonts.conf"; do
  export "$case"
  start
  timeout 20 import -window "$console" "$WORK/console.png"
  dark=$(convert "$WORK/console.png" -colorspace Gray -format '%[fx:minima]' info:)
  awk "BEGIN { exit !($dark < 0.3) }" || fail "$case: the console shows its lines (darkest gray $dark)"
  grep -q 'the console uses its built-in font' "$WORK/err" || fail "$case: standard error says why: $(cat "$WORK/err")"
  press k
  wait_end
  check "$case: exit code" 0 "$rc"
  unset "${case%%=*}"
done

# 2. Before Caps Lock: Alt+letter is a system key and does nothing; any
# plain letter ends the program.
start
press alt+k
sleep 0.3
kill -0 $pid 2>/dev/null || fail "Alt+K must not quit"
press k
wait_end
check "a letter before Caps Lock exit code" 0 "$rc"

# Before Caps Lock also keys the game has no use for end it: Scroll Lock,
# the context-menu key, and a media key, which has no code of its own and
# comes under the code kept for all such keys. (Super is a system key:
# xvfb_gate.sh.)
for key in Scroll_Lock Menu XF86AudioMute; do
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

# Another client destroys a window (xdotool windowclose): the same end,
# without an X error.
for which in console display; do
  start
  timeout 5 xdotool windowclose "${!which}"
  wait_end
  check "the $which destroyed by another client: exit code" 0 "$rc"
  check "the $which destroyed by another client: no X error" "" "$(grep -m1 'X Error' "$WORK/err")"
done

# 4. Alt+S saves the picture shown: paused, so that the display window
# holds still, the file must equal a capture of the window; a second press
# makes a second file.
export XDG_PICTURES_DIR="$WORK/pictures"
start
press Caps_Lock
press p
capture_settled shown
for n in 1 2; do
  press alt+s
  for i in $(seq 50); do [ "$(grep -c 'screenshot saved to' "$WORK/err")" -ge $n ] && break; sleep 0.1; done
done
press q
wait_end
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

# 5. The mouse turns the chase camera while the display has the focus, the
# pointer held or free; with
# the focus on another X window it does nothing and the pointer is free,
# shown also over the program's windows;
# with the focus back it turns the camera again. The user takes the ship
# over (so that no autopilot steers the camera's rest direction) and
# pauses, so that only the camera can change the picture; a pause lets the
# pointer go, and Alt+G takes it again (once more after the focus comes
# back, which starts the rules afresh). The chase camera
# drifts back toward straight behind, one degree a frame, until it is within
# 2 degrees of it: after a move of 30 counts (300 steps of yaw, and of pitch)
# it settles between 1 and 2 degrees off to that side, so moves that
# alternate in direction leave views at least 2 degrees apart.
xev -name skyvex-other -geometry 300x200+1500+800 >/dev/null 2>&1 &
wm=$!  # not a window manager, but the exit trap ends it as one
other=""
for i in $(seq 50); do
  other=$(timeout 5 xdotool search --name '^skyvex-other$' 2>/dev/null | head -1)
  [ -n "$other" ] && break
  sleep 0.1
done
[ -n "$other" ] || fail "the other X window appears"
start
timeout 5 xdotool windowfocus --sync "$display" 2>/dev/null
press Caps_Lock
press y
press p
# Paused, the pointer free: its moves over the display window turn the
# view all the same, 30 counts across and 300 down, then back.
timeout 5 xdotool mousemove --window "$display" 200 90
sleep 0.3
timeout 5 xdotool mousemove --window "$display" 230 390
capture_settled free_one
timeout 5 xdotool mousemove --window "$display" 200 90
capture_settled free_other
[ "$(differ free_one free_other)" -gt 100 ] ||
  fail "paused, the free pointer's moves over the display turn the view ($(differ free_one free_other) pixels differ)"
check "paused, the pointer moved over the display is free and shows" "$display shown" \
  "$(timeout 5 xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p') $("$XCURSOR")"
# Over the console its moves do nothing, though the display has the focus
# (leaving the display, the pointer moved to its edge).
timeout 5 xdotool mousemove --window "$console" 100 60
capture_settled left_display
timeout 5 xdotool mousemove --window "$console" 130 360
capture_settled over_console
check "paused, the pointer's moves over the console do nothing (pixels differing)" 0 \
  "$(differ left_display over_console)"
# Back over the display at another place than it left: no jump between.
timeout 5 xdotool mousemove --window "$display" 600 400
capture_settled came_back
check "paused, the pointer back over the display elsewhere turns nothing (pixels differing)" 0 \
  "$(differ over_console came_back)"
timeout 5 xdotool mousemove --window "$display" 200 90
press alt+g
timeout 5 xdotool mousemove_relative -- 30 300
capture_settled rest
timeout 5 xdotool mousemove_relative -- -30 -300
# Held: the pointer cannot leave the display window for the desktop's
# corner (a move there, if reported, is up and left like the one above).
timeout 5 xdotool mousemove 7 9
sleep 0.3
[ "$(timeout 5 xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" != "x:7 y:9" ] ||
  fail "with the focus on the display the pointer is held"
check "with the focus on the display the pointer is hidden" hidden "$("$XCURSOR")"
capture_settled turned
[ "$(differ rest turned)" -gt 100 ] || fail "moving the mouse turns the camera ($(differ rest turned) pixels differ)"
timeout 5 xdotool windowfocus --sync "$other" 2>/dev/null
sleep 0.5
timeout 5 xdotool mousemove_relative -- 30 300
capture_settled away
check "with the focus elsewhere the mouse does nothing (pixels differing)" 0 "$(differ turned away)"
timeout 5 xdotool mousemove 7 9
sleep 0.3
check "with the focus elsewhere the pointer is free" "x:7 y:9" \
  "$(timeout 5 xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)"
# Over the display window the pointer shows: the program has let go of it,
# not only the server's confinement.
timeout 5 xdotool mousemove --window "$display" 320 240
sleep 0.3
check "with the focus elsewhere the pointer shows over the display" \
  "$display shown" "$(timeout 5 xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p') $("$XCURSOR")"
timeout 5 xdotool windowfocus --sync "$display" 2>/dev/null
sleep 0.5
press alt+g
timeout 5 xdotool mousemove_relative -- 30 300
capture_settled back
[ "$(differ away back)" -gt 100 ] || fail "with the focus back the mouse turns the camera ($(differ away back) pixels differ)"
press q
wait_end
check "quit after the mouse checks exit code" 0 "$rc"

# 6. The pointer is held only while the display has the focus, the keys
# are on and the game runs: free before Caps Lock, held after it, free
# after P and held again after resuming; Alt+G lets it go and takes it;
# with the focus on the console it is free, and shows over the console.
# A free pointer reaches the screen's corner and shows; a held one stays
# in the display window, hidden.
pointer() {  # pointer DESCRIPTION "held hidden"|"free shown"
  timeout 5 xdotool mousemove 7 9
  sleep 0.3
  local at=free
  [ "$(timeout 5 xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:7 y:9" ] || at=held
  check "$1: the pointer" "$2" "$at $("$XCURSOR")"
}
start
timeout 5 xdotool windowfocus --sync "$display" 2>/dev/null
sleep 0.3
pointer "display focused, before Caps Lock" "free shown"
press Caps_Lock
pointer "after Caps Lock" "held hidden"
press p
pointer "paused" "free shown"
press p
pointer "resumed" "held hidden"
press alt+g
pointer "Alt+G" "free shown"
press alt+g
pointer "Alt+G again" "held hidden"
timeout 5 xdotool windowfocus --sync "$console" 2>/dev/null
sleep 0.3
pointer "the console focused" "free shown"
timeout 5 xdotool mousemove --window "$console" 200 200
sleep 0.3
check "over the console the pointer is where it was put, and shows" "$console shown" \
  "$(timeout 5 xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p') $("$XCURSOR")"
press q
wait_end
check "quit after the pointer checks exit code" 0 "$rc"

# 7. A FIFO as the console font and as the player's ship model is passed
# over at once: the program starts without them and says so; the key help,
# which would open the font again at its own size, does not wait either.
mkdir "$WORK/fifos"
mkfifo "$WORK/fifos/font.ttf" "$WORK/fifos/mainship.lwo"
here=$(pwd)
SKYVEX=$here/$(basename "$SKYVEX")
cd "$WORK/fifos" || exit 1
SKYVEX_FONT="$WORK/fifos/font.ttf" start
cd "$here" || exit 1
grep -q "cannot open the console font $WORK/fifos/font.ttf: not a regular file" "$WORK/err" ||
  fail "the font that is a FIFO is reported: $(head -3 "$WORK/err")"
press Caps_Lock
press F1
press q
wait_end
check "FIFO font and model: Caps Lock then Q exit code" 0 "$rc"

# 8. Each key says on the console what it did; F1 while paused draws the
# key help over the picture in the display window, a second F1 takes it
# away (the picture as before), and so does Escape; a screenshot taken
# while it shows holds the picture alone. The display window is wider
# than the picture, so that the picture is letterboxed and the text must
# leave it so.
export XDG_PICTURES_DIR="$WORK/pictures-help"
start
timeout 5 xdotool windowsize "$display" 800 500
timeout 5 xdotool windowfocus --sync "$display" 2>/dev/null
for key in Caps_Lock n b y v v j j p; do press $key; done
screenshot() {  # screenshot N: presses Alt+S, waits for the N-th file, prints its path
  press alt+s
  for i in $(seq 50); do [ "$(grep -c 'screenshot saved to' "$WORK/err")" -ge "$1" ] && break; sleep 0.1; done
  sed -n 's/^skyvex: screenshot saved to //p' "$WORK/err" | sed -n "$1p"
}
capture_settled plain
check "the display window is wider than the picture" "800x500" "$(convert "$WORK/plain.png" -format '%wx%h' info:)"
without=$(screenshot 1)
press F1
capture_settled help
[ "$(differ plain help)" -gt 5000 ] || fail "F1 draws the key help over the picture ($(differ plain help) pixels differ)"
with=$(screenshot 2)
check "a screenshot with the key help showing holds the picture alone" 0 \
  "$(compare -metric AE "$without" "$with" null: 2>&1)"
press F1
capture_settled again
check "a second F1 takes the key help away" 0 "$(differ plain again)"
press F1
capture_settled help2
check "F1 once more: the same key help" 0 "$(differ help help2)"
press Escape
capture_settled escaped
check "Escape takes it away" 0 "$(differ plain escaped)"
timeout 20 import -window "$console" "$WORK/console-lines.png"
if [ -n "$SKYVEX_SHOTS" ]; then
  cp "$WORK/help.png" "$SKYVEX_SHOTS/key-help.png"
  cp "$WORK/console-lines.png" "$SKYVEX_SHOTS/console-lines.png"
fi
press q
wait_end
check "quit after the key help exit code" 0 "$rc"

# 9. show_fps and show_pause: the frame rate at the picture's top left and
# "Paused" at its top, clear of the object followed in the middle, over
# the paused picture but not in a screenshot.
printf 'show_fps = yes\nshow_pause = yes\n' | settings_file
start
timeout 5 xdotool windowfocus --sync "$display" 2>/dev/null
press Caps_Lock
press y
sleep 1.5  # a whole second of frames counted
press p
capture_settled status
cp "$(screenshot 1)" "$WORK/status-shot.png"
corner=$(compare -metric AE "$WORK/status.png[160x60+0+0]" "$WORK/status-shot.png[160x60+0+0]" null: 2>&1)
top=$(compare -metric AE "$WORK/status.png[200x60+220+0]" "$WORK/status-shot.png[200x60+220+0]" null: 2>&1)
[ "$corner" -gt 100 ] || fail "show_fps: the frame rate over the picture's top left ($corner pixels differ)"
[ "$top" -gt 100 ] || fail "show_pause: \"Paused\" over its top ($top pixels differ)"
check "show_fps and show_pause: nothing else drawn over the picture, its middle clear" 0 \
  "$(compare -metric AE "$WORK/status.png[640x420+0+60]" "$WORK/status-shot.png[640x420+0+60]" null: 2>&1)"
[ -n "$SKYVEX_SHOTS" ] && cp "$WORK/status.png" "$SKYVEX_SHOTS/fps-and-pause.png"
press q
wait_end
check "quit after show_fps and show_pause exit code" 0 "$rc"

# 10. crosshair: in the cockpit view, a crosshair over the picture's
# middle and nothing else, and none in a screenshot.
printf 'crosshair = yes\n' | settings_file
start
timeout 5 xdotool windowfocus --sync "$display" 2>/dev/null
for key in Caps_Lock n n v p; do press $key; done  # from the first tank's cockpit
capture_settled crosshair
cp "$(screenshot 1)" "$WORK/crosshair-shot.png"
middle=$(compare -metric AE "$WORK/crosshair.png[80x80+280+200]" "$WORK/crosshair-shot.png[80x80+280+200]" null: 2>&1)
[ "$middle" -gt 50 ] || fail "crosshair: over the picture's middle ($middle pixels differ)"
for shot in crosshair crosshair-shot; do
  convert "$WORK/$shot.png" -fill black -draw 'rectangle 280,200 359,279' "$WORK/$shot-around.png"
done
check "crosshair: nothing else drawn over the picture" 0 "$(differ crosshair-around crosshair-shot-around)"
[ -n "$SKYVEX_SHOTS" ] && cp "$WORK/crosshair.png" "$SKYVEX_SHOTS/crosshair.png"
press q
wait_end
check "quit after the crosshair exit code" 0 "$rc"
rm "$XDG_CONFIG_HOME/skyvex/skyvex.conf"
unset XDG_PICTURES_DIR

finish
