# The frame loop driven through the runner's trace: pause, one-shot keys,
# quitting, and the automatic camera switch.
. "$(dirname "$0")/lib.sh"
T=$WORK/trace

# Pause stops GameTime and the same key starts it again.
"$RUN" --frames 40 --trace --key 1:caps --key 11:p --key 21:p 2>"$T" >/dev/null
check "paused after P" 1 "$(trace_at "$T" 11 paused)"
check "GameTime stands while paused" "$(trace_at "$T" 11 GameTime)" "$(trace_at "$T" 20 GameTime)"
check "unpaused after the second P" 0 "$(trace_at "$T" 21 paused)"
[ "$(trace_at "$T" 30 GameTime)" != "$(trace_at "$T" 21 GameTime)" ] || fail "GameTime runs again"

# One-shot keys act once per key-down: a held key repeats them once per
# auto-repeated key-down, a single press once.
"$RUN" --frames 20 --trace --no-joystick --key 1:caps --key 6:j --hold 9-11:p --hold 13-16:v 2>"$T" >/dev/null
check "J once" 1 "$(trace_at "$T" 19 joy)"
check "P held three key-downs" 1 "$(trace_at "$T" 19 paused)"
check "V held four key-downs: 0, 3, 2, 3, 2" 2 "$(trace_at "$T" 19 view)"
check "V toggles from 0 to 3" 3 "$(trace_at "$T" 13 view)"

# O hands the screen back, U takes it again.
"$RUN" --frames 10 --trace --key 1:caps --key 4:o --key 7:u 2>"$T" >/dev/null
check "display hidden after O" 0 "$(trace_at "$T" 4 shown)"
check "display shown after U" 1 "$(trace_at "$T" 7 shown)"

# Each of N, Y, B, V, J, P, O and U writes one line on the console (the
# runner's standard output) saying what it did.
"$RUN" --frames 30 --seed 7 --no-joystick --key 1:caps --key 3:n --key 5:n --key 7:y --key 9:b \
  --key 11:v --key 13:v --key 15:j --key 17:j --key 19:p --key 21:p --key 23:o --key 25:u >"$WORK/out"
check "a console line for each key" "Camera follows enemy ship 1 of 5
Camera follows tank 1 of 5
Piloting tank 1 of 5
Camera follows enemy ship 1 of 5
Cockpit view
Chase view
Joystick on
Joystick off
Paused
Resumed
Display hidden (U shows it)
Display shown" "$(tail -12 "$WORK/out")"
"$RUN" --frames 10 --seed 7 --key 1:caps --key 2:y --key 4:b >"$WORK/out"
check "Y on the first ship, then B to the end of the list" "Piloting your ship
Camera follows tank 5 of 5" "$(tail -2 "$WORK/out")"

# The key help (F1), the frame rate, "Paused" and the cockpit view's
# crosshair lie over the picture in the display window, never in it: the
# captured frames are the same byte for byte with and without them.
frames() {  # frames DIR RUNNER-OPTIONS...
  "$RUN" --frames 80 --seed 7 --key 1:caps --key 20:v --key 40:p --capture "$WORK/$1" "${@:2}" >/dev/null
}
frames plain
printf 'show_fps = yes\nshow_pause = yes\ncrosshair = yes\n' | settings_file
frames overlaid --key 30:f1 --key 50:f1 --key 60:f1
rm "$XDG_CONFIG_HOME/skyvex/skyvex.conf"
check "frames with the key help, frame rate, Paused and crosshair over them" "80 frames, none differs" \
  "$(ls "$WORK/overlaid" | wc -l) frames, $(diff -rq "$WORK/plain" "$WORK/overlaid" >/dev/null && echo none || echo some) differs"

# Quitting, with code 0: Q and F2 end the frame they are pressed in after
# its passes, and so does any key before Caps Lock; closing the window
# ends the program with the frame's messages, so the frame before is the
# last to run. Each way, the last frame's trace line and dump come once.
while IFS='|' read -r how last; do
  "$RUN" --frames 1000 --trace --dump "$last" $how 2>"$T" >"$WORK/out"; rc=$?
  check "[$how] exit code" 0 "$rc"
  check "[$how] last frame" "$last" "$(tail -1 "$T" | sed 's/^trace frame=\([0-9]*\) .*/\1/')"
  check "[$how] one trace line a frame" "$((last + 1)) $((last + 1))" \
    "$(grep -c '^trace frame=' "$T") $(grep '^trace frame=' "$T" | cut -d' ' -f2 | sort -u | wc -l)"
  check "[$how] one dump of the last frame" 1 "$(grep -c "^end $last$" "$WORK/out")"
done <<'TABLE'
--key 1:caps --key 7:q|7
--key 1:caps --key 7:f2|7
--key 7:a|7
--close 7|6
TABLE
"$RUN" --no-board --frames 5 --trace 2>"$T" >/dev/null; rc=$?
check "no board: closing after 5 iterations" "0:5" "$rc:$(tail -1 "$T" | sed 's/^trace frame=\([0-9]*\) .*/\1/')"
grep -q "^main: grSstQueryHardware failed!$" "$T" || fail "no board: the standard-error line"

# The automatic switch: first after 60 s of game time, then every 120 s.
"$RUN" --frames 200 --step-ms 1000 --trace 2>"$T" >"$WORK/out"
# (the trace of frame F shows the state after F frames of 1 s each)
check "no switch at exactly 60 s" 60.000 "$(trace_at "$T" 60 SwitchCam)"
check "first switch once past 60 s" 181.000 "$(trace_at "$T" 61 SwitchCam)"
check "none at exactly 181 s" 181.000 "$(trace_at "$T" 181 SwitchCam)"
check "the next one past 181 s" 302.000 "$(trace_at "$T" 182 SwitchCam)"
check "each switch says so on the console" 2 "$(grep -c '^Camera moves on by itself to ' "$WORK/out")"
# Five seconds before each switch the console warns of it, once.
check "warned of each switch, once, five seconds before" "Camera moves on in 5 s
Camera moves on by itself to enemy ship 1 of 5
Camera moves on in 5 s
Camera moves on by itself to tank 1 of 5" "$(grep '^Camera moves on' "$WORK/out")"
check "no warning at 55 s, one past it" "0 1" \
  "$(for n in 55 56; do "$RUN" --frames $n --step-ms 1000 | grep -c '^Camera moves on in 5 s$'; done | xargs)"

# camera_moves_on = no: the camera stays on the ship the user took over,
# which stays the user's, and the console neither warns nor switches.
printf 'camera_moves_on = no\n' | settings_file
"$RUN" --frames 200 --step-ms 1000 --trace --key 1:caps --key 2:y --dump 200 2>"$T" >"$WORK/out"
rm "$XDG_CONFIG_HOME/skyvex/skyvex.conf"
check "camera_moves_on = no: on the first ship at 200 s, no switch due" "0 60.000" \
  "$(trace_at "$T" 200 target) $(trace_at "$T" 200 SwitchCam)"
check "camera_moves_on = no: the ship still piloted" 1 "$(grep -c '^entity 1 mainship.lwo .* useinput=1 ' "$WORK/out")"
check "camera_moves_on = no: no warning, no switch" 0 "$(grep -c '^Camera moves on' "$WORK/out")"

finish
