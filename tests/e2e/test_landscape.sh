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

# Turning the chase camera, paused or not, shows ground below the horizon
# (row 250 of the picture in this view) in every frame: no pixel there of
# the clear colour. A paused game still turns the view, with the pointer
# free: the pictures after the move are not those of the same run without it.
if command -v convert >/dev/null; then
  "$RUN" --frames 16 --seed 7 --key 1:caps --key 3:y --key 5:p --capture "$WORK/still" >/dev/null ||
    fail "paused run without a turn"
  for pause in "--key 5:p" ""; do
    for dx in 300 600 1200 -300 -600 -1200; do
      rm -rf "$WORK/turn"
      "$RUN" --frames 16 --seed 7 --key 1:caps --key 3:y $pause --mouse 10:$dx,0 --capture "$WORK/turn" \
        >/dev/null || fail "turn run"
      # The frames after the turn side by side, clear colour white, the rest black.
      holes=$(convert "$WORK"/turn/frame-0000{09..16}.png -crop 640x230+0+250 +repage +append \
        -fill black +opaque '#202040' -fill white -opaque '#202040' -colorspace Gray \
        -format '%[fx:int(mean*w*h+0.5)]' info:)
      check "turned by $dx [${pause:-running}]: no clear colour below the horizon" 0 "$holes"
      [ -n "$pause" ] && cmp -s "$WORK/still/frame-000012.png" "$WORK/turn/frame-000012.png" &&
        fail "turned by $dx [paused]: the view turns"
    done
  done
fi

finish
