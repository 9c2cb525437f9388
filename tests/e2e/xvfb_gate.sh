# The gate and quick keys on the real program under a window manager
# (openbox): until Caps Lock the display shows how to play over the
# picture, and no screenshot holds it; the key at Caps Lock's place opens
# it by its key code when the keymap makes it Ctrl (ctrl:nocaps);
# keys_at_start opens it from the start; quick taps (pressed and let go
# within a frame) each act once; moved keys and their key help.
# SKYVEX_SHOTS, if set, is a folder that gets a picture of the gate's text
# and one of the key help with moved keys.
. "$(dirname "$0")/lib.sh"
XVFB_SCREEN=1280x1024
. "$(dirname "$0")/xsession.sh"
command -v setxkbmap >/dev/null || { echo "FAIL: setxkbmap is not installed"; exit 1; }
start_openbox
export XDG_PICTURES_DIR="$WORK/pictures"

shot() { timeout 20 import -window "$display" "$WORK/$1.png"; }
# The white pixels of the text over the picture's middle band, in a
# capture of the display window or in a screenshot: the picture itself has
# hardly any (the fog, the ground and the craft are darker).
white_in_middle() {  # white_in_middle FILE
  convert "$1" -gravity center -crop 100%x12%+0+0 +repage -fuzz 6% -fill black +opaque white \
    -fill white -opaque white -colorspace Gray -format '%[fx:int(mean*w*h+0.5)]' info:
}
gate_shown() { [ "$(white_in_middle "$WORK/$1.png")" -ge 150 ]; }
screenshot() {  # screenshot N: presses Alt+S, waits for the N-th file, prints its path
  timeout 5 xdotool key alt+s
  for i in $(seq 50); do [ "$(grep -c 'screenshot saved to' "$WORK/err")" -ge "$1" ] && break; sleep 0.1; done
  sed -n 's/^skyvex: screenshot saved to //p' "$WORK/err" | sed -n "$1p"
}
# Whether the picture holds still (paused): two captures half a second
# apart agree once the chase camera has eased to rest (up to a few seconds).
holds_still() { settled "$display" still 0 0.5; }
moves() { shot moving_a; sleep 0.5; shot moving_b; [ "$(differ moving_a moving_b)" -gt 100 ]; }

# 1. The gate's text over the picture until Caps Lock, never in a
# screenshot; after Caps Lock it is gone; Super, a system key, does not
# quit; a quick tap of P pauses, three more resume, five more pause again.
start
timeout 5 xdotool windowfocus --sync "$display" 2>/dev/null
sleep 1
shot gate
gate_shown gate || fail "before Caps Lock the gate's text shows ($(white_in_middle "$WORK/gate.png") white pixels)"
[ -n "$SKYVEX_SHOTS" ] && cp "$WORK/gate.png" "$SKYVEX_SHOTS/gate.png"
gate_shot=$(screenshot 1)
check "the screenshot holds the picture alone (white pixels in its middle)" 0 \
  "$([ "$(white_in_middle "$gate_shot")" -lt 20 ] && echo 0 || white_in_middle "$gate_shot")"
press Super_L
sleep 0.3
kill -0 $pid 2>/dev/null || fail "Super before Caps Lock must not quit"
press Caps_Lock
sleep 0.5
shot open
gate_shown open && fail "after Caps Lock the gate's text is gone"
timeout 5 xdotool key p
holds_still || fail "a quick tap of P pauses"
# Each tap is pressed and let go at once, the next 10 ms later: SDL takes a
# release followed within 2 ms by a press of the same key as the key's
# auto-repeat, which no hand makes.
timeout 5 xdotool key --delay 10 p p p
moves || fail "three quick taps of P resume"
timeout 5 xdotool key --delay 10 p p p p p
holds_still || fail "five quick taps of P pause"
press Caps_Lock
sleep 0.5
shot closed
gate_shown closed || fail "Caps Lock again: the gate's text is back"
press q
wait_end
check "the gate: exit code" 0 "$rc"

# 2. ctrl:nocaps: the key at Caps Lock's place (key code 66) is Ctrl in
# the keymap, and opens the gate all the same, by its key code.
setxkbmap -option ctrl:nocaps
check "ctrl:nocaps: key code 66 is Control_L" Control_L \
  "$(xmodmap -pke | sed -n 's/^keycode  66 = \([^ ]*\).*/\1/p')"
start
timeout 5 xdotool windowfocus --sync "$display" 2>/dev/null
timeout 5 xdotool keydown 66
sleep 0.3
timeout 5 xdotool keyup 66
sleep 0.5
shot nocaps
gate_shown nocaps && fail "ctrl:nocaps: the key at Caps Lock's place opens the gate"
kill -0 $pid 2>/dev/null || fail "ctrl:nocaps: the key at Caps Lock's place does not quit"
press q
wait_end
check "ctrl:nocaps: exit code" 0 "$rc"
setxkbmap -option

# 3. keys_at_start = yes: no gate; moved keys, their help under the moved
# help key (F3), and the moved pause.
printf 'keys_at_start = yes\nkey_help = F3\nkey_pause = k\nkey_forward = s\nkey_fire = Left Ctrl\nkey_finer_steps = Space\n' |
  settings_file
start
timeout 5 xdotool windowfocus --sync "$display" 2>/dev/null
sleep 1
shot at_start
gate_shown at_start && fail "keys_at_start: no gate's text"
press k
holds_still || fail "keys_at_start: K, moved there, pauses"
shot paused
press F3
holds_still
shot help
[ "$(differ paused help)" -gt 5000 ] || fail "F3, moved there, shows the key help ($(differ paused help) pixels differ)"
[ -n "$SKYVEX_SHOTS" ] && cp "$WORK/help.png" "$SKYVEX_SHOTS/moved-keys-help.png"
press q
wait_end
check "keys_at_start and moved keys: exit code" 0 "$rc"
rm "$XDG_CONFIG_HOME/skyvex/skyvex.conf"
finish
