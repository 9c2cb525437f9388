# The committed icons are what `make icons` draws from the ship model now:
# a changed model or renderer needs `make icons` and the new pictures.
# $1 is build/skyvex-lwo, $2 the source tree.
LWO=$1 SRC=$2
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
fails=0
for n in 64 128 256; do
  "$LWO" --picture "$W/$n.png" --size $n "$SRC/system/mainship.lwo" >/dev/null || { echo "FAIL: skyvex-lwo $n"; fails=1; continue; }
  size=$(convert "$SRC/data/icons/skyvex-$n.png" -format '%wx%h' info:)
  [ "$size" = "${n}x$n" ] || { echo "FAIL: skyvex-$n.png is $size"; fails=1; }
  diff=$(compare -metric AE "$SRC/data/icons/skyvex-$n.png" "$W/$n.png" null: 2>&1)
  if [ "$diff" = 0 ]; then echo "ok: skyvex-$n.png"
  else echo "FAIL: skyvex-$n.png differs from a fresh drawing in $diff pixels: run make icons"; fails=1; fi
done
exit $fails
