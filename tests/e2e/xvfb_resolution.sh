# The picture at the display's own size and at a size asked for, in the
# real program on the SDL2 backend in a virtual X server: the saved
# screenshot (Alt+S, the picture as drawn) has the picture's size, and the
# display window keeps the 4:3 picture letterboxed.
. "$(dirname "$0")/lib.sh"
XVFB_SCREEN=1920x1080
. "$(dirname "$0")/xsession.sh"
export XDG_PICTURES_DIR="$WORK/pictures"

# shot SETTING: runs the program with SKYVEX_RESOLUTION=SETTING, saves one
# screenshot and quits; prints the screenshot's size.
shot() {
  rm -rf "$WORK/pictures"
  SKYVEX_RESOLUTION=$1 start
  press Caps_Lock
  press alt+s
  for i in $(seq 50); do grep -q 'screenshot saved to' "$WORK/err" && break; sleep 0.1; done
  press q
  wait_end
  [ "$rc" = 0 ] || fail "SKYVEX_RESOLUTION=$1: exit code $rc"
  convert "$(sed -n 's/^skyvex: screenshot saved to //p' "$WORK/err" | head -1)" -format '%wx%h' info: 2>&1
}

check "native on a 1920 x 1080 screen: the screen's height at 4:3" "1440x1080" "$(shot native)"
check "an odd size asked for" "1001x751" "$(shot 1001x751)"
check "a wrong setting: the default size" "640x480" "$(shot 1001)"
check "a wrong setting is named on standard error" 1 "$(grep -c 'SKYVEX_RESOLUTION=1001 is not' "$WORK/err")"

# The window for a picture larger than the desktop fits the desktop; the
# picture keeps its aspect inside it.
SKYVEX_RESOLUTION=3840x2160 start
size=$(xwininfo -id "$display" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
w=${size%x*}
h=${size#*x}
awk "BEGIN { exit !($w <= 1920 && $h <= 1080 && $w * 9 >= $h * 16 - 16 && $w * 9 <= $h * 16 + 16) }" ||
  fail "a 3840 x 2160 picture's window fits the screen with its aspect (got $size)"
press q
wait_end
check "3840 x 2160: exit code" 0 "$rc"
finish
