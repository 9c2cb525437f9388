# The runner's option values: numbers that do not fit, NaN, extra fields
# and trailing junk end it at once with one clear line and exit code 2;
# values at the ends of the ranges are taken, and a held range costs no
# memory for its length.
. "$(dirname "$0")/lib.sh"

# Runs the runner with the given words; sets rc, ms (processor time, user
# and system), kb (peak resident memory) and lines (standard-error lines).
# Processor time, not wall time: on a busy machine a run waits for a
# processor far longer than it computes, while work that grows with a
# range's length shows the same whatever else runs. A run that never ends
# is stopped by the timeout, and its exit code fails the case.
measure() {
  /usr/bin/time -f '%M %U %S' -o "$WORK/rss" timeout 10 "$RUN" "$@" >/dev/null 2>"$WORK/err"; rc=$?
  read -r kb user system < <(tail -1 "$WORK/rss")
  ms=$(awk -v u="$user" -v s="$system" 'BEGIN {printf "%d", (u + s) * 1000}')
  lines=$(wc -l <"$WORK/err")
}
# The most processor time a case may take: a few times what the sanitizer
# build needs for start-up and three frames.
MAX_MS=2000

while IFS='|' read -r args; do
  [ -n "$args" ] || continue
  eval "set -- $args"
  measure "$@"
  check "[$args] exit code" 2 "$rc"
  check "[$args] one line on standard error" 1 "$lines"
  grep -q "^skyvex-run: " "$WORK/err" || fail "[$args] the line names the runner: $(cat "$WORK/err")"
  [ "$ms" -lt $MAX_MS ] || fail "[$args] took $ms ms of processor time"
  [ "$kb" -lt 100000 ] || fail "[$args] used $kb kB"
done <<'CASES'
--frames 0
--frames -1
--frames 4294967297
--frames 99999999999
--frames 2147483648
--frames 5junk
--frames ""
--frames
--step-ms 2147483648
--step-ms -1
--capture-every 4294967297
--capture-every 0
--seed 4294967296
--seed -1
--key 2147483648:q
--key -1:q
--key 0:q
--mouse 0:1,0
--key 5:nosuchkey
--key 5:alt+
--key 5:alt+nosuchkey
--hold 5-6:alt+alt+s
--key 5
--hold 2147483646-2147483648:q
--hold 5-4:q
--hold 5:q
--close -1
--close 0
--close 1x
--camera 0,0,0,nan,0
--camera 0,0,inf,0,0
--camera 1,2,3,4,5,6
--camera 1,2,3,4
--camera 1,2,3,4,5junk
--camera 1,2,,4,5
--camera 0,0,0,32768,0
--no-such-option
CASES

# The ends of the ranges are accepted and cost nothing for their length.
# The longest step with the mouse flung far turns the chase rig by more
# than a float can wrap one turn at a time.
for args in "--frames 3 --key 2147483647:q" "--frames 3 --hold 2147483646-2147483647:q" \
            "--frames 3 --hold 1-100000000:caps" "--frames 3 --close 2147483647" \
            "--frames 3 --step-ms 2147483647 --capture-every 2147483647 --seed 4294967295" \
            "--frames 177 --seed 1 --step-ms 2147483647 --key 1:caps --mouse 176:661063,851666"; do
  measure $args
  check "[$args] exit code" 0 "$rc"
  [ "$ms" -lt $MAX_MS ] || fail "[$args] took $ms ms of processor time"
  [ "$kb" -lt 100000 ] || fail "[$args] used $kb kB"
done

# A held key is a key-down every frame of the range, auto-repeated after
# the first, then one key-up: held P toggles pause once per key-down.
"$RUN" --frames 12 --trace --key 1:caps --hold 3-5:p 2>"$WORK/trace" >/dev/null
check "held P: three toggles leave the game paused" 1 "$(trace_at "$WORK/trace" 11 paused)"

finish
