# The runner on each choice of pixel loops (SKYVEX_CPU=plain, sse2, avx2,
# avx512): the same frames, byte for byte, at the screen's size on one
# thread and on two, at a larger odd size on seven and on sixteen. A value
# that is none of those is one line on standard error naming the
# variable, and the run goes on with the machine's best loops.
. "$(dirname "$0")/lib.sh"
args="--frames 31 --seed 11 --camera 12288,700,3000,1500,900 --capture-every 10 --key 1:caps --key 13:p --key 21:p"

# run NAME LOOPS OPTIONS: the frames into $WORK/NAME, standard error into $WORK/NAME.err
run() {
  SKYVEX_CPU=$2 "$RUN" $args $3 --timing --capture "$WORK/$1" >/dev/null 2>"$WORK/$1.err" || fail "$1: the run"
}
# The loops a run reports it drew with.
loops_of() { sed -n 's/^timing .* loops=\([a-z0-9]*\).*/\1/p' "$WORK/$1.err"; }
best=$(SKYVEX_CPU= "$RUN" --frames 1 --seed 7 --timing 2>&1 >/dev/null | sed -n 's/^timing .* loops=\([a-z0-9]*\).*/\1/p')
for size in "screen --threads 1" "screen2 --threads 2" "large --resolution 1001x751 --threads 7" \
  "large16 --resolution 1001x751 --threads 16"; do
  name=${size%% *}
  options=${size#* }
  for loops in plain sse2 avx2 avx512; do run "$name-$loops" $loops "$options"; done
  check "$name: plain asked, plain used" plain "$(loops_of "$name-plain")"
  check "$name: sse2 asked, sse2 used" sse2 "$(loops_of "$name-sse2")"
  # Where the processor has no AVX2 or no AVX-512, asking for it gives the
  # best there is (AVX-512 where it has it).
  check "$name: avx2 asked" "$([ "$best" = sse2 ] && echo sse2 || echo avx2)" "$(loops_of "$name-avx2")"
  check "$name: avx512 asked" "$best" "$(loops_of "$name-avx512")"
  for loops in sse2 avx2 avx512; do
    for f in $(cd "$WORK/$name-plain" && ls); do
      check "$name, $loops: $f as on the plain loop" "" "$(cmp "$WORK/$name-plain/$f" "$WORK/$name-$loops/$f" 2>&1)"
    done
    check "$name, $loops: the same frames captured" "$(cd "$WORK/$name-plain" && ls)" "$(cd "$WORK/$name-$loops" && ls)"
  done
  check "$name: frames captured" 3 "$(ls "$WORK/$name-plain" | wc -l)"
done

run bad mmx "--threads 1"
check "a wrong value: one line naming it" 1 "$(grep -c 'SKYVEX_CPU=mmx is not plain, sse2, avx2 or avx512' "$WORK/bad.err")"
check "a wrong value: the machine's best" "$best" "$(loops_of bad)"
for f in $(cd "$WORK/screen-plain" && ls); do
  check "a wrong value: $f as on the plain loop" "" "$(cmp "$WORK/screen-plain/$f" "$WORK/bad/$f" 2>&1)"
done
finish
