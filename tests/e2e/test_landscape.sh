# The landscape pictured from a fixed camera: the same seed gives the same
# frames byte for byte, another seed another landscape.
. "$(dirname "$0")/lib.sh"

view=12288,900,2000,0,0
# The two runs of seed 7 share the machine's cores.
"$RUN" --frames 200 --seed 7 --camera $view --capture "$WORK/a" --capture-every 50 >"$WORK/a.out" &
a=$!
"$RUN" --frames 200 --seed 7 --camera $view --capture "$WORK/b" --capture-every 50 >"$WORK/b.out"
rb=$?
wait $a
ra=$?
[ "$ra" = 0 ] && [ "$rb" = 0 ] || fail "exit codes $ra and $rb"

frames=$(cd "$WORK/a" && ls)
[ "$frames" = "$(printf 'frame-000050.png\nframe-000100.png\nframe-000150.png\nframe-000200.png')" ] ||
  fail "captured frames: $frames"
for f in $frames; do
  cmp -s "$WORK/a/$f" "$WORK/b/$f" && echo "ok: $f identical" || fail "$f differs between runs of seed 7"
done
# The console shows the height range of the generated map.
grep -Eq '^-?[0-9]+\.[0-9]{6} -?[0-9]+\.[0-9]{6} -?[0-9]+\.[0-9]{6}$' "$WORK/a.out" ||
  fail "no height range line: $(cat "$WORK/a.out")"
cmp -s "$WORK/a.out" "$WORK/b.out" || fail "console output differs between runs of seed 7"

"$RUN" --frames 50 --seed 8 --camera $view --capture "$WORK/c" --capture-every 50 >"$WORK/c.out" || fail "seed 8 run"
cmp -s "$WORK/a/frame-000050.png" "$WORK/c/frame-000050.png" && fail "seed 8 pictures the same landscape"
cmp -s "$WORK/a.out" "$WORK/c.out" && fail "seed 8 reports the same height range"

finish
