# Two minutes of game time with nobody at the keys: the world plays
# itself. Every frame's world is checked (world_check.awk), and the first
# minute of six other seeds as well; over the seed-7 run
# both kinds of shot fly, tanks and ships are hit and leave wrecks and red
# lights, and the camera moves on by itself after 60 s and then every 120 s.
. "$(dirname "$0")/lib.sh"
RUN=$(cd "$(dirname "$RUN")" && pwd)/$(basename "$RUN")
CHECK=$(cd "$(dirname "$0")" && pwd)/world_check.awk
cd "$(dirname "$RUN")" || exit 1  # the models are found from the build folder
# The list holds the 11 start-up entities, at most 8 shots per ship and
# per tank (88), and at most 2 pieces for each shot that can have hit in
# the last 8 s: shots fired in the last 12 s, 28 per ship and 24 per tank
# (576 pieces). Rams add 4 pieces each for 20 s and are left out here.
BOUND=675

# Every run is on its own, so they all run at once; the checks follow.
# A run's exit code is kept in WORK/NAME.rc.
started() {  # started NAME COMMAND...: runs COMMAND in the background
  local name=$1
  shift
  ( "$@"; echo $? >"$WORK/$name.rc" ) &
}
rc_of() { cat "$WORK/$1.rc" 2>/dev/null; }
started a "$RUN" --frames 7500 --seed 7 --dump-every 500 >"$WORK/a"
started b "$RUN" --frames 7500 --seed 7 --dump-every 500 >"$WORK/b"
every_frame() {  # every_frame SEED FRAMES OUT [runner options]: each frame's world checked
  local seed=$1 frames=$2 out=$3
  shift 3
  "$RUN" --frames "$frames" --seed "$seed" --dump-every 1 "$@" |
    awk -v step=0.016 -v bound=$BOUND -f "$CHECK" >"$out"
}
started check every_frame 7 7500 "$WORK/check" --trace 2>"$WORK/trace"
# The first minute of other seeds, every frame checked the same way: other
# landscapes bring ships and tanks to the walls, where they rest highest.
for seed in 1 2 3 4 5 6; do started check$seed every_frame $seed 3750 "$WORK/check$seed"; done
started three "$RUN" --frames 11300 --seed 7 --trace 2>"$WORK/trace2" >/dev/null
wait

check "first run" 0 "$(rc_of a)"
check "second run" 0 "$(rc_of b)"
check "the same run twice" "" "$(cmp "$WORK/a" "$WORK/b" 2>&1)"
check "dumps every 500 frames, from 0 to 7500" "$(seq 0 500 7500 | sed 's/^/end /')" \
  "$(grep '^end ' "$WORK/a")"

check "every frame within bounds" "" "$(grep '^bad' "$WORK/check" | head -5)"
summary=$(tail -1 "$WORK/check")
echo "$summary"
value() { echo "$summary" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
check "frames checked" 7501 "$(value frames)"
for what in laser1 laser2 tank_wrecks ship_wrecks red_lights; do
  [ "$(value $what)" -gt 0 ] || fail "no $what in two minutes"
done
[ "$(value most)" -gt 11 ] || fail "nothing beyond the start-up world"
for seed in 1 2 3 4 5 6; do
  check "seed $seed: every frame within bounds" "" "$(grep '^bad' "$WORK/check$seed" | head -5)"
  check "seed $seed: frames checked" 3751 "$(tail -1 "$WORK/check$seed" | sed 's/^frames=\([0-9]*\) .*/\1/')"
done

# The automatic switch: after 3751 frames GameTime is past 60 s.
check "no switch yet" 60.000 "$(trace_at "$WORK/trace" 3750 SwitchCam)"
check "switch after 60 s" 180.016 "$(trace_at "$WORK/trace" 3751 SwitchCam)"
[ "$(trace_at "$WORK/trace" 3750 target)" != "$(trace_at "$WORK/trace" 3751 target)" ] ||
  fail "the camera's target did not change at 60 s"
check "three-minute run" 0 "$(rc_of three)"
# The next comes once GameTime is past 180.016.
check "second switch 120 s later" 300.032 "$(trace_at "$WORK/trace2" 11252 SwitchCam)"
[ "$(trace_at "$WORK/trace2" 11251 target)" != "$(trace_at "$WORK/trace2" 11252 target)" ] ||
  fail "the camera's target did not change at 180 s"
finish
