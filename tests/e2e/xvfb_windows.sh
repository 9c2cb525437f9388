# Where the two windows of the real program open on a 1280 x 1024 screen,
# how the display window keeps the picture's aspect when resized, and
# Alt+Enter fullscreen on and off: first without a window manager, then
# under a small one (openbox), where the windows also open as they were
# left at the next start, then after it has gone. SKYVEX_SHOTS, if
# set, is a folder that gets a picture of the whole screen from the first
# two parts.
. "$(dirname "$0")/lib.sh"
XVFB_SCREEN=1280x1024
. "$(dirname "$0")/xsession.sh"
for tool in openbox xprop; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# geom WINDOW: "x y w h" of its client area on the screen.
geom() {
  timeout 5 xwininfo -id "$1" |
    awk '/Absolute upper-left X/{x=$4}/Absolute upper-left Y/{y=$4}/Width:/{w=$2}/Height:/{h=$2}END{print x, y, w, h}'
}
# frame WINDOW: "left right top bottom" of the window manager's frame.
frame() {
  timeout 5 xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,
}
# Waits up to 5 s for WINDOW's geometry to become WANT; then checks it.
expect_geom() {  # expect_geom DESCRIPTION WINDOW WANT
  for i in $(seq 50); do [ "$(geom "$2")" = "$3" ] && break; sleep 0.1; done
  check "$1" "$3" "$(geom "$2")"
}
# The same for the size alone, "w h".
expect_size() {  # expect_size DESCRIPTION WINDOW WANT
  for i in $(seq 50); do [ "$(geom "$2" | cut -d' ' -f3-)" = "$3" ] && break; sleep 0.1; done
  check "$1" "$3" "$(geom "$2" | cut -d' ' -f3-)"
}
alt_enter() {
  timeout 5 xdotool keydown alt keydown Return
  sleep 0.3
  timeout 5 xdotool keyup Return keyup alt
}
# shot WINDOW NAME: a picture of the window in $WORK/NAME.png.
shot() { timeout 20 import -window "$1" "$WORK/$2.png"; }
# gray WHAT NAME WxH+X+Y: the darkest (minima) or lightest (maxima) gray in
# that part of $WORK/NAME.png, 0 to 1.
gray() { convert "$WORK/$2.png" -crop "$3" +repage -colorspace Gray -format "%[fx:$1]" info:; }
# How far the picture reaches along a row or column: from the first to the
# last pixel that is not black (the picture may have black pixels of its own).
lit_along() {  # lit_along NAME WxH+X+Y
  convert "$WORK/$1.png" -crop "$2" +repage -colorspace Gray txt:- | grep -v -e '^#' -e 'gray(0)' |
    awk -F'[,:]' -v across="${2%%x*}" '{ n = across > 1 ? $1 : $2; if (!seen || n < lo) lo = n; if (!seen || n > hi) hi = n; seen = 1 }
                                       END { print seen ? hi - lo + 1 : 0 }'
}
# The first row of $WORK/NAME.png with dark pixels in it.
first_ink_row() {
  convert "$WORK/$1.png" -colorspace Gray -scale "1x$(convert "$WORK/$1.png" -format %h info:)!" -depth 8 txt:- |
    sed -n 's/^0,\([0-9]*\):.*gray(\([0-9.]*\)%*).*/\1 \2/p' | awk '$2 < 250 { print $1; exit }'
}
# Whether the console's lines end before its right edge: its rightmost 24
# columns white from the second line down (the first line is the working
# directory, as long as the folder's name).
lines_whole() {  # lines_whole NAME CONSOLE_WIDTH CONSOLE_HEIGHT
  local top=$(($(first_ink_row "$1") + 18))
  gray minima "$1" "24x$(($3 - top))+$(($2 - 24))+$top"
}
screen_shot() { [ -n "$SKYVEX_SHOTS" ] && timeout 20 import -window root "$SKYVEX_SHOTS/$1.png"; }
quit() {
  press k  # before Caps Lock any key ends it
  wait_end
  check "$1: the program ends with 0" 0 "$rc"
}

# 1. No window manager: side by side within the screen, the console's
# lines whole; Alt+Enter covers the screen and gives the old place back.
start
read cx cy cw ch <<<"$(geom "$console")"
read dx dy dw dh <<<"$(geom "$display")"
echo "console $cx $cy $cw x $ch, display $dx $dy $dw x $dh"
[ "$cx" -ge 0 ] && [ "$cy" -ge 0 ] && [ $((dx + dw)) -le 1280 ] && [ $((cy + ch)) -le 1024 ] &&
  [ $((dy + dh)) -le 1024 ] || fail "both windows lie within the screen"
[ $((cx + cw)) -le "$dx" ] || fail "the console ends left of the display ($((cx + cw)) > $dx)"
check "display window size" "640 480" "$dw $dh"
shot "$console" console
check "no console line reaches the right edge" 1 "$(lines_whole console $cw $ch)"
awk "BEGIN { exit !($(gray minima console ${cw}x${ch}+0+0) < 0.3) }" || fail "the console shows its lines"
screen_shot no-window-manager
alt_enter
expect_geom "Alt+Enter without a window manager fills the screen" "$display" "0 0 1280 1024"
alt_enter
expect_geom "a second Alt+Enter gives the old place back" "$display" "$dx $dy 640 480"
quit "no window manager"
# With fullscreen = yes in the settings file the display opens filling the
# screen, and Alt+Enter gives it its usual place.
echo "fullscreen = yes" | settings_file
start
expect_geom "fullscreen = yes without a window manager: the display fills the screen" "$display" "0 0 1280 1024"
alt_enter
expect_geom "and Alt+Enter gives it its usual place" "$display" "$dx $dy 640 480"
quit "fullscreen = yes"
rm "$XDG_CONFIG_HOME/skyvex/skyvex.conf"

# 2. Under openbox: the frames side by side too; a resized display shows
# the picture letterboxed; Alt+Enter fullscreen and back to the old size.
start_openbox
start
read cx cy cw ch <<<"$(geom "$console")"
read dx dy dw dh <<<"$(geom "$display")"
read cl cr ct cb <<<"$(frame "$console")"
read dl dr dt db <<<"$(frame "$display")"
echo "console $cx $cy $cw x $ch frame $cl $cr $ct $cb, display $dx $dy $dw x $dh frame $dl $dr $dt $db"
[ -n "$ct" ] && [ "$ct" -gt 0 ] || fail "openbox frames the windows"
[ $((cx - cl)) -ge 0 ] && [ $((cy - ct)) -ge 0 ] && [ $((dx + dw + dr)) -le 1280 ] &&
  [ $((dy + dh + db)) -le 1024 ] || fail "both frames lie within the screen"
[ $((cx + cw + cr)) -le $((dx - dl)) ] || fail "the console's frame ends left of the display's"
check "display window size under openbox" "640 480" "$dw $dh"
shot "$console" console-wm
check "no console line reaches the right edge under openbox" 1 "$(lines_whole console-wm $cw $ch)"
screen_shot openbox

# Resized to 1000 x 500: the 4:3 picture is 667 wide, black bands beside it.
timeout 5 xdotool windowsize "$display" 1000 500
expect_size "the display takes the new size" "$display" "1000 500"
# Openbox moves the wider window left to keep it on the screen, under the
# console's edge; a picture of a window shows black where another covers it.
timeout 5 xdotool windowraise "$display"
# (A loaded machine may take a while to draw at the new size: a few tries.)
for i in $(seq 10); do
  sleep 0.3
  shot "$display" wide
  left=$(gray maxima wide 160x500+0+0) right=$(gray maxima wide 160x500+840+0)
  lit=$(lit_along wide 1000x1+0+250)
  [ "$left" = 0 ] && [ "$right" = 0 ] && [ "$lit" -ge 665 ] && [ "$lit" -le 669 ] && break
done
check "black band left of the picture" 0 "$left"
check "black band right of the picture" 0 "$right"
[ "$lit" -ge 665 ] && [ "$lit" -le 669 ] || fail "the picture is 667 wide at 500 high (got $lit)"
read dx dy dw dh <<<"$(geom "$display")"

alt_enter
expect_geom "Alt+Enter under openbox fills the screen" "$display" "0 0 1280 1024"
for i in $(seq 10); do
  sleep 0.3
  shot "$display" full
  lit=$(lit_along full 1x1024+640+0)
  [ "$lit" -ge 958 ] && [ "$lit" -le 962 ] && break
done
[ "$lit" -ge 958 ] && [ "$lit" -le 962 ] || fail "the picture is 960 high at 1280 wide (got $lit)"
alt_enter
expect_geom "a second Alt+Enter under openbox restores the size" "$display" "$dx $dy 1000 500"
quit "openbox"
echo "fullscreen = yes" | settings_file
start
expect_geom "fullscreen = yes under openbox: the display fills the screen" "$display" "0 0 1280 1024"
alt_enter
expect_size "and Alt+Enter gives it its usual size" "$display" "640 480"
quit "fullscreen = yes under openbox"
rm "$XDG_CONFIG_HOME/skyvex/skyvex.conf"

# 3. Under openbox still: both windows as the user left them at the next
# start, the display's full screen too; a damaged file and one with a
# size too large for the screen; remember_window = no.
start
timeout 5 xdotool windowsize "$console" 500 400 windowmove "$console" 40 60
timeout 5 xdotool windowsize "$display" 700 500 windowmove "$display" 560 120
expect_size "the console takes its new size" "$console" "500 400"
expect_size "the display takes its new size" "$display" "700 500"
sleep 0.5
left_console=$(geom "$console") left_display=$(geom "$display")
quit "moved and resized"
start kept
expect_geom "the console opens where and as large as it was left" "$console" "$left_console"
expect_geom "the display opens where and as large as it was left" "$display" "$left_display"
alt_enter
expect_geom "Alt+Enter: full screen" "$display" "0 0 1280 1024"
quit "left at full screen"
start kept
expect_geom "left at full screen, the display opens at full screen" "$display" "0 0 1280 1024"
alt_enter
expect_geom "and Alt+Enter gives it the place it was left at" "$display" "$left_display"
screen_shot kept-places
quit "kept full screen"

kept=$XDG_STATE_HOME/skyvex/window
start
usual_console=$(geom "$console") usual_display=$(geom "$display")
quit "usual places"
printf 'skyvex window 1\nconsole 40 60 500\n' >"$kept"
start kept
check "a damaged state file is one line" \
  "skyvex: $kept is not a window state this program wrote, or is damaged; the windows open at their usual places" \
  "$(grep 'window state' "$WORK/err")"
expect_geom "and the console opens at its usual place" "$console" "$usual_console"
expect_geom "and the display at its usual place" "$display" "$usual_display"
quit "damaged state file"
printf 'skyvex window 1\nconsole 100 80 500 400\ndisplay 300 40 3000 2000\nfullscreen no\n' >"$kept"
start kept
read x y w h <<<"$(geom "$display")"
read l r t b <<<"$(frame "$display")"
[ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le 1280 ] && [ $((y + h + b)) -le 1024 ] ||
  fail "a display too large for the screen is fitted to it ($x $y $w x $h)"
quit "too large"
echo "remember_window = no" | settings_file
rm -rf "$XDG_STATE_HOME"
start kept
timeout 5 xdotool windowsize "$console" 500 400
expect_size "the console takes its new size" "$console" "500 400"
quit "remember_window = no"
[ -e "$kept" ] && fail "remember_window = no: no state file written"
rm "$XDG_CONFIG_HOME/skyvex/skyvex.conf"

# 4. A window manager that has gone (killed) leaves its check property on
# the root window, naming a window that no longer exists: Alt+Enter still
# fills the screen. (The server runs with -noreset, so it keeps the
# property when its last client leaves.)
kill -9 $wm
wait $wm 2>/dev/null
timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "the dead window manager's property stays"
start
read dx dy dw dh <<<"$(geom "$display")"
alt_enter
expect_geom "Alt+Enter after the window manager has gone fills the screen" "$display" "0 0 1280 1024"
alt_enter
expect_geom "and a second gives the old place back" "$display" "$dx $dy 640 480"
quit "window manager gone"

finish
