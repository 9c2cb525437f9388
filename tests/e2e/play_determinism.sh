# The two-minute hands-off run gives the same world, frame for frame, and
# the same sound from two builds made with different options (here: the sanitizer build, which
# also watches every hit, respawn and camera move for memory faults).
# $3 is the other build's skyvex-run.
. "$(dirname "$0")/lib.sh"
RUN=$(cd "$(dirname "$RUN")" && pwd)/$(basename "$RUN")
OTHER=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
cd "$(dirname "$RUN")" || exit 1  # the models are found from the build folder
args="--frames 7500 --seed 7 --dump-every 500"
"$RUN" $args --audio "$WORK/a.wav" | grep -v "^/" >"$WORK/a" || fail "this build's run"
"$OTHER" $args --audio "$WORK/b.wav" | grep -v "^/" >"$WORK/b" || fail "the other build's run"
# The first console line is the working directory, which differs.
check "world dumps" "" "$(cmp "$WORK/a" "$WORK/b" 2>&1)"
check "dumps compared" 16 "$(grep -c '^end ' "$WORK/a")"
check "sound" "" "$(cmp "$WORK/a.wav" "$WORK/b.wav" 2>&1)"
check "two minutes of sound" "$((44 + 7500 * 768 * 4))" "$(stat -c %s "$WORK/a.wav")"
finish
