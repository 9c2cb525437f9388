# The keys through the runner: a tap within one frame counts once, each
# tap of the same frame in a frame of its own; before Caps Lock any key
# quits but Super, and keys_at_start has the keys on from the start; keys
# moved in the settings file act at their new places as at their own,
# their own places free, a key given twice reported by its line.
. "$(dirname "$0")/lib.sh"
CONF=$XDG_CONFIG_HOME/skyvex/skyvex.conf
run() { timeout 120 "$RUN" --seed 7 "$@"; }

# Taps: three of N within frame 30 and one within frame 40 step the camera
# four times, in frames 30, 31, 32 and 40; one of P within frame 50 pauses.
run --frames 60 --key 1:caps --tap 30:n --tap 30:n --tap 30:n --tap 40:n --tap 50:p --trace >"$WORK/out" 2>"$WORK/trace"
check "taps: exit code" 0 "$?"
check "taps: Caps Lock says so" "Keys on" "$(grep '^Keys' "$WORK/out")"
check "taps: four camera steps" 4 "$(grep -c '^Camera follows' "$WORK/out")"
steps=""
for f in $(seq 29 41); do
  [ "$(trace_at "$WORK/trace" $((f - 1)) target)" != "$(trace_at "$WORK/trace" $f target)" ] && steps="$steps $f"
done
check "taps: the steps' frames" " 30 31 32 40" "$steps"
check "taps: a tapped P pauses" 1 "$(trace_at "$WORK/trace" 50 paused)"

# Before Caps Lock a tap of N ends the run with frame 10; Super does not;
# keys_at_start = yes has the keys on from the start.
last_frame() { sed -n 's/^trace frame=\([0-9]*\) .*/\1/p' "$1" | tail -1; }
run --frames 30 --tap 10:n --trace >/dev/null 2>"$WORK/trace"
check "before Caps Lock a tap quits: the last frame" 10 "$(last_frame "$WORK/trace")"
run --frames 30 --key 10:super --trace >/dev/null 2>"$WORK/trace"
check "before Caps Lock Super does not quit: the last frame" 30 "$(last_frame "$WORK/trace")"
echo "keys_at_start = yes" | settings_file
run --frames 30 --tap 10:n --trace >"$WORK/out" 2>"$WORK/trace"
check "keys_at_start: the keys on at start-up" 1 "$(trace_at "$WORK/trace" 0 usekeys)"
check "keys_at_start: N steps the camera" 1 "$(grep -c '^Camera follows' "$WORK/out")"
check "keys_at_start: Caps Lock turns the keys off" "Keys off: any key quits" \
  "$(run --frames 3 --key 2:caps | grep '^Keys')"

# Keys moved: the ship flown with S as forward and K as fire is where the
# ship flown with A and Space is, with the same console lines: N, given to
# the pause, pauses, P, freed, does nothing, and D steps the camera as N
# did; the run's end quits with L, the key at Q's place.
flight="--frames 200 --key 1:caps --key 3:y --dump 200"
rm -f "$CONF"
run $flight --hold 10-150:a --hold 60-120:space --tap 170:p --tap 185:n >"$WORK/original" 2>/dev/null
printf 'key_quit = l\nkey_forward = s\nkey_fire = k\nkey_pause = n\nkey_next = d\n' | settings_file
run $flight --hold 10-150:s --hold 60-120:k --tap 170:n --tap 180:p --tap 185:d >"$WORK/moved" 2>"$WORK/err"
check "moved keys: exit code (the end quits with L)" 0 "$?"
check "moved keys: no problem" "" "$(cat "$WORK/err")"
check "moved keys: the same flight and console lines" "$(sed -n '/^Piloting/,$p' "$WORK/original")" \
  "$(sed -n '/^Piloting/,$p' "$WORK/moved")"
grep -q '^Paused' "$WORK/moved" || fail "moved keys: the moved pause pauses"
printf 'key_forward = s\n\nkey_fire = w\n' | settings_file
run --frames 2 >"$WORK/out" 2>"$WORK/err"
check "a key given twice: its line" "skyvex: $CONF:3: key_fire = W: W is already key_attitude_5, line ignored" "$(cat "$WORK/err")"
finish
