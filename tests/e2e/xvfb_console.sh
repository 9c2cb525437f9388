# The console keeps its lines: drawn again after a resize, scrolled back
# with the mouse wheel over it and with Page Up / Page Down while it has
# the focus, the newest brought back by a new line. SKYVEX_SHOTS, if set,
# is a folder that gets pictures of the console before and after a resize
# and scrolled back.
. "$(dirname "$0")/lib.sh"
XVFB_SCREEN=1280x1024
. "$(dirname "$0")/xsession.sh"

# Takes a picture of the console into $WORK/NAME.png once it holds still
# (two pictures in a row the same, up to 10 s).
console_settled() { settled "$console" "$1" 0.3 0.2 || fail "the console holds still ($1)"; }
# The part of $WORK/NAME.png given as WxH+X+Y, into $WORK/NAME-part.png.
part() { convert "$WORK/$1.png" -crop "$2" +repage "$WORK/$1-part.png"; }
size_of() { timeout 5 xwininfo -id "$1" | awk '/Width:/{w=$2}/Height:/{h=$2}END{print w, h}'; }
resize_console() {  # resize_console W H
  timeout 5 xdotool windowsize "$console" "$1" "$2"
  for i in $(seq 50); do [ "$(size_of "$console")" = "$1 $2" ] && break; sleep 0.1; done
  check "the console takes $1 x $2" "$1 $2" "$(size_of "$console")"
}
shot() { [ -n "$SKYVEX_SHOTS" ] && cp "$WORK/$1.png" "$SKYVEX_SHOTS/$2.png"; }

# Keys on, and I held a moment for more lines than the console shows.
start
read cw ch <<<"$(size_of "$console")"
press Caps_Lock
press i
console_settled before
shot before console-before-resize
# Narrower, as high: the same rows in the same places, cut at the new edge.
resize_console 400 "$ch"
console_settled narrow
part before "400x${ch}+0+0"
check "after a resize the console shows its lines again, where they were" 0 "$(differ before-part narrow)"
# Lower: the newest lines, on the rows above its bottom.
resize_console 600 200
console_settled low
shot low console-after-resize
awk "BEGIN { exit !($(convert "$WORK/low.png" -colorspace Gray -format '%[fx:minima]' info:) < 0.3) }" ||
  fail "the lower console shows lines"

# The wheel over the console: back to older lines, and forth again.
eval "$(timeout 5 xdotool getwindowgeometry --shell "$console")"
timeout 5 xdotool mousemove $((X + 300)) $((Y + 100))
timeout 5 xdotool click 4 click 4
console_settled back
shot back console-scrolled-back
[ "$(differ low back)" -gt 100 ] || fail "the wheel scrolls the console back ($(differ low back) pixels differ)"
timeout 5 xdotool click 5 click 5
console_settled forth
check "the wheel scrolls forth to the newest lines" 0 "$(differ low forth)"
timeout 5 xdotool click 5
console_settled beyond
check "no further forth than the newest line" 0 "$(differ low beyond)"

# Page Up and Page Down with the console focused (it has had the focus
# since the start): the console's keys, not the game's.
console_settled keys
press Prior
console_settled page
[ "$(differ keys page)" -gt 100 ] || fail "Page Up scrolls the console back ($(differ keys page) pixels differ)"
press Next
console_settled page-back
check "Page Down scrolls it forth" 0 "$(differ keys page-back)"
# Scrolled back, a new line ("Paused") brings the newest lines into view,
# as they are drawn after a page back and forth.
press Prior
press p
console_settled paused
[ "$(differ page paused)" -gt 100 ] || fail "a new line shows on the scrolled-back console"
press Prior
press Next
console_settled newest
check "after a new line the console shows the newest lines" 0 "$(differ paused newest)"
press q
wait_end
check "the program still ran and quits with 0" 0 "$rc"
finish
