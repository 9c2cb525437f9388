# Where the two windows open when the picture is larger than the screen
# allows (SKYVEX_RESOLUTION=native and 2880x2160), on a WIDTHxHEIGHT
# screen ($3), without and with a window manager (openbox): side by side,
# on the screen, the display at the largest 4:3 size beside the console
# ($4, "W H"). Started from the source tree's root, as the README says,
# every model is found. SKYVEX_SHOTS, if set, is a folder that gets a
# picture of the whole screen for each case.
. "$(dirname "$0")/lib.sh"
XVFB_SCREEN=$3
WANT=$4
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/xsession.sh"
command -v openbox >/dev/null || { echo "FAIL: openbox is not installed"; exit 1; }
command -v xprop >/dev/null || { echo "FAIL: xprop is not installed"; exit 1; }
cd "$ROOT"
read sw sh <<<"${XVFB_SCREEN/x/ }"

# outer WINDOW: "left top right bottom" of the window with its frame.
outer() {
  local x y w h l r t b
  read x y w h <<<"$(timeout 5 xwininfo -id "$1" |
    awk '/Absolute upper-left X/{x=$4}/Absolute upper-left Y/{y=$4}/Width:/{w=$2}/Height:/{h=$2}END{print x, y, w, h}')"
  read l r t b <<<"$(timeout 5 xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)"
  echo $((x - ${l:-0})) $((y - ${t:-0})) $((x + w + ${r:-0})) $((y + h + ${b:-0})) "$w $h"
}

placed() {  # placed SETTING MANAGER
  SKYVEX_RESOLUTION=$1 start
  sleep 0.5  # a window manager's last moves
  read c_l c_t c_r c_b c_w c_h <<<"$(outer "$console")"
  read d_l d_t d_r d_b d_w d_h <<<"$(outer "$display")"
  local what="$1 on $XVFB_SCREEN, $2"
  echo "$what: console $c_l,$c_t-$c_r,$c_b display $d_l,$d_t-$d_r,$d_b ($d_w x $d_h)"
  [ "$c_l" -ge 0 ] && [ "$c_t" -ge 0 ] && [ "$c_r" -le "$sw" ] && [ "$c_b" -le "$sh" ] ||
    fail "$what: the console lies on the screen"
  [ "$d_l" -ge 0 ] && [ "$d_t" -ge 0 ] && [ "$d_r" -le "$sw" ] && [ "$d_b" -le "$sh" ] ||
    fail "$what: the display lies on the screen"
  [ "$c_r" -le "$d_l" ] || fail "$what: the console ends left of the display ($c_r > $d_l)"
  check "$what: the display's size" "$WANT" "$d_w $d_h"
  check "$what: no model missing" "" "$(grep -m1 'No model file' "$WORK/err")"
  [ -n "$SKYVEX_SHOTS" ] && timeout 20 import -window root "$SKYVEX_SHOTS/place-$1-$XVFB_SCREEN-$2.png"
  press k  # before Caps Lock any key ends it
  wait_end
  check "$what: exit code" 0 "$rc"
}

for setting in native 2880x2160; do placed $setting "no window manager"; done
start_openbox
for setting in native 2880x2160; do placed $setting openbox; done
finish
