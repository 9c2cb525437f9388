# Same seed, same step, same keys: the same frames and sound from two
# builds made with different optimisation levels. $3 is the other build's skyvex-run.
# Then the same at a larger picture of odd size, drawn on seven threads by
# this build and on one by the other.
. "$(dirname "$0")/lib.sh"
OTHER=$3
args="--frames 31 --seed 11 --camera 12288,700,3000,1500,900 --capture-every 10 --key 1:caps --key 13:p --key 21:p"

# compare NAME "THIS BUILD'S OPTIONS" "THE OTHER'S OPTIONS"
compare() {
  "$RUN" $args $2 --capture "$WORK/$1-a" --audio "$WORK/$1-a.wav" >"$WORK/$1-a.out" || fail "$1: this build's run"
  "$OTHER" $args $3 --capture "$WORK/$1-b" --audio "$WORK/$1-b.wav" >"$WORK/$1-b.out" || fail "$1: the other build's run"
  check "$1: console output" "" "$(cmp "$WORK/$1-a.out" "$WORK/$1-b.out" 2>&1)"
  check "$1: sound" "" "$(cmp "$WORK/$1-a.wav" "$WORK/$1-b.wav" 2>&1)"
  for f in $(cd "$WORK/$1-a" && ls); do
    check "$1: $f" "" "$(cmp "$WORK/$1-a/$f" "$WORK/$1-b/$f" 2>&1)"
  done
  check "$1: frames captured by both" "$(cd "$WORK/$1-a" && ls)" "$(cd "$WORK/$1-b" && ls)"
}

compare screen "" ""
compare large "--resolution 1001x751 --threads 7" "--resolution 1001x751 --threads 1"
check "large: capture size" "1001x751" "$(identify -format %wx%h "$WORK/large-a/frame-000010.png" 2>&1)"
finish
