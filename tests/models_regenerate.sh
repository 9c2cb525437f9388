#!/bin/bash
# The model files in system/ are exactly what the model tool makes from
# their sources: rebuild each into a scratch folder and compare bytes.
# usage: models_regenerate.sh SKYVEX-MODEL SOURCE-DIR
set -u
tool=$1 src=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for m in mainship enemy1 tank laser1 laser2; do
  if ! "$tool" "$src/tools/models/$m.model" "$out/$m.lwo"; then
    echo "FAIL: the model tool could not build $m"; status=1; continue
  fi
  if ! cmp "$out/$m.lwo" "$src/system/$m.lwo"; then
    echo "FAIL: system/$m.lwo is not what tools/models/$m.model makes (rebuild it with skyvex-model)"; status=1
  fi
done
[ $status = 0 ] && echo "all five models regenerate byte for byte"
exit $status
