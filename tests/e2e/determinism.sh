# Same seed, same step, same keys: the same frames from two builds made
# with different optimisation levels. $3 is the other build's skyvex-run.
. "$(dirname "$0")/lib.sh"
OTHER=$3
args="--frames 31 --seed 11 --camera 12288,700,3000,1500,900 --capture-every 10 --key 0:caps --key 12:p --key 20:p"
"$RUN" $args --capture "$WORK/a" >"$WORK/a.out" || fail "this build's run"
"$OTHER" $args --capture "$WORK/b" >"$WORK/b.out" || fail "the other build's run"
check "console output" "" "$(cmp "$WORK/a.out" "$WORK/b.out" 2>&1)"
for f in $(cd "$WORK/a" && ls); do
  check "$f" "" "$(cmp "$WORK/a/$f" "$WORK/b/$f" 2>&1)"
done
check "frames captured by both" "$(cd "$WORK/a" && ls)" "$(cd "$WORK/b" && ls)"
finish
