# The display window's pace in a virtual X server, through the SDL2
# backend ($3, xpresents): a frame that asks for the retrace is shown at
# the retrace's rate (Xvfb's GL gives about 60 a second), one that does
# not (vsync = no in the settings) as fast as it is drawn, and the
# renderer says which it does; both ways of presenting, and back again.
. "$(dirname "$0")/lib.sh"
XPRESENTS=$3
XVFB_SCREEN=1280x1024
. "$(dirname "$0")/xsession.sh"

timeout 60 "$XPRESENTS" 1:copy 0:copy 1:copy 0:buffer 1:buffer >"$WORK/presents" 2>"$WORK/err" ||
  { fail "xpresents: exit code $?"; head -5 "$WORK/err"; }
# field LINE NAME: the value of NAME= on that line of the output
field() { sed -n "$1p" "$WORK/presents" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
for line in 1 2 3 4 5; do
  what="$(field $line vsync | sed 's/1/with vsync/;s/0/without vsync/'), $(field $line path) (phase $line)"
  presents=$(field $line presents)
  check "$what: the renderer's flag" "$(field $line vsync)" "$(field $line renderer_vsync)"
  if [ "$(field $line vsync)" = 1 ]; then
    [ "${presents:-0}" -ge 20 ] && [ "$presents" -le 90 ] || fail "$what: about 60 presents a second, got [$presents]"
  else
    [ "${presents:-0}" -ge 150 ] || fail "$what: over 150 presents a second, got [$presents]"
  fi
done
finish
