# The frame statistics with the world present, on the headless runner.
. "$(dirname "$0")/lib.sh"
O=$WORK/out

# The value of FIELD on the dump line of WHO ("entity N" or "camera") in
# the dump closed by "end F".
dump_at() {  # dump_at FILE F WHO FIELD
  awk -v f="$2" -v who="$3" -v field="$4" '
    $1 == "end" { if ($2 == f) { print val; exit } val = ""; next }
    $1 == who || $1 " " $2 == who {
      for (i = 1; i <= NF; i++) if (index($i, field "=") == 1) val = substr($i, length(field) + 2)
    }' "$1"
}
minus() { awk "BEGIN { printf \"%.3f\", $1 - $2 }"; }

# Frame statistics with the world present: every frame visits at least
# the eleven start-up entities, draws at least the followed ship and not
# all of them; the patch map shows the followed ship's patch drawn.
"$RUN" --frames 80 --seed 7 --key 0:caps --key 70:i --key 75:h --dump 75 >"$O"
line=$(grep '^Num Frames:' "$O" | head -1)
read -r frames things rendered <<<"$(echo "$line" | sed 's/Num Frames: \([0-9]*\) Things: \([0-9]*\) Rendered \([0-9]*\).*/\1 \2 \3/')"
awk "BEGIN { exit !($things >= 11 * $frames) }" || fail "Things counts every entity every frame: $line"
awk "BEGIN { exit !($rendered >= $frames && $rendered < $things) }" || fail "Rendered counts the drawn ones: $line"
tf=$(echo "$line" | sed 's/.* T\/f: \([0-9.]*\) .*/\1/')
check "T/f is Things over Num Frames" "$(awk "BEGIN { printf \"%.6f\", $things / $frames }")" "$tf"
loc=$(dump_at "$O" 75 'entity 1' locid)
row=$(grep -A32 '^$' "$O" | grep -E '^[0-9]{32}$' | sed -n "$((loc / 32 + 1))p")
[ "${row:$((loc % 32)):1}" != 0 ] || fail "H map: the followed ship's patch $loc is drawn (row $row)"

finish
