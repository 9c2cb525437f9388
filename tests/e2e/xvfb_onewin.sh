# windows = one: a single window, the console as a pane at the left of the
# picture, both drawn into it; a resize lays both out again, the wheel
# over the pane scrolls its lines (and over the picture does not), Page Up
# after Caps Lock scrolls it too, Q quits; the window's size is kept for
# the next run.
. "$(dirname "$0")/lib.sh"
XVFB_SCREEN=1600x1000
. "$(dirname "$0")/xsession.sh"
settings_file <<<"windows = one"

# Starts the program and waits for its one window (up to 30 s).
start_one() {
  [ "$1" = kept ] || rm -rf "$XDG_STATE_HOME"
  "$SKYVEX" >"$WORK/out" 2>"$WORK/err" &
  pid=$!
  win=
  for i in $(seq 300); do
    win=$(timeout 5 xdotool search --name '^Skyvex$' 2>/dev/null | head -1)
    [ -n "$win" ] && grep -q "Terraforming" "$WORK/out" "$WORK/err" 2>/dev/null; [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { fail "the window appears"; head -20 "$WORK/err"; finish; }
  sleep 3  # the world made and the picture drawn
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null
}
size_of() { timeout 5 xwininfo -id "$1" | awk '/Width:/{w=$2}/Height:/{h=$2}END{print w, h}'; }
# A picture of the window into $WORK/NAME.png once it holds still in the
# part given as WxH+X+Y.
pane_settled() { settled "$win" "$1" 0 0.2 "$2" || fail "the window holds still ($1)"; }
part() { convert "$WORK/$1.png" -crop "$2" +repage "$WORK/$1-$3.png"; }
# The colour at x, y of $WORK/NAME.png as "r,g,b".
pixel() { convert "$WORK/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
# The darkest and the lightest grey of a part, 0 to 1.
darkest() { convert "$WORK/$1.png" -crop "$2" +repage -colorspace Gray -format '%[fx:minima]' info:; }
lightest() { convert "$WORK/$1.png" -crop "$2" +repage -colorspace Gray -format '%[fx:maxima]' info:; }

# 1. One window: no display window of its own; the pane (528 pixels, the
# console's 66 columns) white with the console's black lines, the picture
# beside it at 640 x 480.
start_one
check "no second window" "" "$(timeout 5 xdotool search --name '^Skyvex display$' 2>/dev/null)"
check "the window: pane and picture side by side" "1168 480" "$(size_of "$win")"
press Caps_Lock
press i  # the statistics: more lines than the pane shows
pane_settled first 528x480+0+0
check "the pane's top left is the console's white" "255,255,255" "$(pixel first 4 4)"
awk "BEGIN { exit !($(darkest first 528x480+0+0) < 0.3) }" || fail "the pane shows the console's lines"
# The picture: the sky and the land, neither white nor black all over.
sky=$(pixel first 848 20)
[ "$sky" != "255,255,255" ] && [ "$sky" != "0,0,0" ] || fail "the picture's part shows the picture ($sky)"
awk "BEGIN { exit !($(lightest first 640x480+528+0) < 0.95) }" || fail "no console white in the picture's part"

# 2. A resize lays both out again: 900 x 600 keeps the pane at 528, the
# picture 372 x 279 in the rest, bars above and below it.
timeout 5 xdotool windowsize "$win" 900 600
for i in $(seq 50); do [ "$(size_of "$win")" = "900 600" ] && break; sleep 0.1; done
check "the window takes 900 x 600" "900 600" "$(size_of "$win")"
sleep 1
pane_settled resized 528x600+0+0
check "a bar above the picture" "0,0,0" "$(pixel resized 714 100)"
check "a bar below the picture" "0,0,0" "$(pixel resized 714 500)"
[ "$(pixel resized 714 300)" != "0,0,0" ] || fail "the picture in the middle of its part"
check "the pane still white at its top" "255,255,255" "$(pixel resized 4 4)"
awk "BEGIN { exit !($(darkest resized 528x100+0+500) < 0.3) }" || fail "the console's lines at the pane's new bottom"

# 3. The wheel over the pane scrolls its lines back and forth again; over
# the picture it leaves them. The pointer is held over the picture's part
# since Caps Lock: Alt+G lets it go first (and says so on the pane).
press alt+g
pane_settled resized 528x600+0+0
eval "$(timeout 5 xdotool getwindowgeometry --shell "$win")"
timeout 5 xdotool mousemove $((X + 700)) $((Y + 300))
timeout 5 xdotool click 4 click 4
pane_settled overpicture 528x600+0+0
part resized 528x600+0+0 pane; part overpicture 528x600+0+0 pane
check "the wheel over the picture leaves the pane" 0 "$(differ resized-pane overpicture-pane)"
timeout 5 xdotool mousemove $((X + 300)) $((Y + 300))
timeout 5 xdotool click 4 click 4
pane_settled back 528x600+0+0
part back 528x600+0+0 pane
[ "$(differ resized-pane back-pane)" -gt 100 ] || fail "the wheel over the pane scrolls it back"
timeout 5 xdotool click 5 click 5
pane_settled forth 528x600+0+0
part forth 528x600+0+0 pane
check "and forth to the newest lines" 0 "$(differ resized-pane forth-pane)"

# 4. Page Up after Caps Lock: the window's focus is the console's too.
press Prior
pane_settled page 528x600+0+0
part page 528x600+0+0 pane
[ "$(differ forth-pane page-pane)" -gt 100 ] || fail "Page Up scrolls the pane back"
press Next

# 5. Q quits with 0, and the next run opens at the size it was left.
press q
wait_end
check "Q quits with 0" 0 "$rc"
grep -q '^window -\?[0-9]* -\?[0-9]* 900 600$' "$XDG_STATE_HOME/skyvex/window" ||
  fail "the window's size is kept: $(cat "$XDG_STATE_HOME/skyvex/window")"
start_one kept
check "the next run opens as it was left" "900 600" "$(size_of "$win")"
press Caps_Lock
press q
wait_end
check "Q quits with 0 again" 0 "$rc"
finish
