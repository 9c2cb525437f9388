#!/bin/bash
# One hour of game time with nobody at the keys (225000 frames of 16 ms)
# on the headless runner: does the world stay the same size? Every 375
# frames (6 s) one line: frame, game minutes, entities in the list, the
# runner's resident memory. At the end the figures after ten minutes and
# at the end, and the mean entity count of every ten minutes (one sample
# alone swings with the fighting).
#   tools/soak.sh [build/skyvex-run] [seed]
RUN=${1:-build/skyvex-run}
SEED=${2:-7}
RUN=$(cd "$(dirname "$RUN")" && pwd)/$(basename "$RUN")
cd "$(dirname "$RUN")" || exit 1  # the models are found from the build folder
FRAMES=225000
EVERY=375
PIPE=$(mktemp -u)
mkfifo "$PIPE"
trap 'rm -f "$PIPE"' EXIT
"$RUN" --frames $FRAMES --seed "$SEED" --dump-every $EVERY >"$PIPE" 2>"$PIPE.err" &
pid=$!
n=0
echo "frame minutes entities rss_kb"
while read -r kind rest; do
  case $kind in
    entity) n=$((n + 1)) ;;
    end)
      rss=$(awk '/^VmRSS:/ {print $2}' /proc/$pid/status 2>/dev/null)
      awk -v f="$rest" -v n=$n -v r="${rss:--}" 'BEGIN {printf "%d %.1f %d %s\n", f, f * 0.016 / 60, n, r}'
      n=0 ;;
  esac
done <"$PIPE" | tee "$PIPE.log"
wait $pid; rc=$?
cat "$PIPE.err"; rm -f "$PIPE.err"
awk -v rc=$rc '
  NR == 1 { next }
  $4 != "-" { lastRss = $4; lastF = $1; lastN = $3 }
  $1 == 37500 { n10 = $3; r10 = $4 }
  { m = int($1 / 37500); if (m > 5) m = 5; sum[m] += $3; cnt[m]++ }
  END {
    printf "exit code %d\n", rc
    printf "after 10 minutes: %d entities, %d kB resident\n", n10, r10
    printf "last sample (frame %d): %d entities, %d kB resident (%+.1f %%)\n", lastF, lastN, lastRss,
           100 * (lastRss - r10) / r10
    for (m = 0; m <= 5; m++)
      printf "mean entities, minutes %d-%d: %.1f (%+.1f %% against the first ten minutes)\n", 10 * m,
             10 * m + 10, sum[m] / cnt[m], 100 * (sum[m] / cnt[m] - sum[0] / cnt[0]) / (sum[0] / cnt[0])
  }' "$PIPE.log"
rm -f "$PIPE.log"
