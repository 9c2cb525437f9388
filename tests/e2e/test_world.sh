# The start-up world as the runner prints it with --dump: eleven entities
# in list order with their roles, enemy pairs and places, the camera behind
# the player, and the ground test's patch after the first frame.
. "$(dirname "$0")/lib.sh"
RUN=$(cd "$(dirname "$RUN")" && pwd)/$(basename "$RUN")
cd "$(dirname "$RUN")" || exit 1  # the models are found from the build folder

"$RUN" --frames 3 --seed 7 --dump 0 --dump 2 --dump 3 >"$WORK/out" || fail "dump run"
grep -E '^(entity|camera|end) ' "$WORK/out" >"$WORK/dump"
check "dumps in order" "end 0 end 2 end 3" "$(grep '^end ' "$WORK/dump" | tr '\n' ' ' | sed 's/ $//')"
sed -n '1,/^end 0$/p' "$WORK/dump" >"$WORK/d0"
sed -n '/^end 2$/,/^end 3$/p' "$WORK/dump" | sed 1d >"$WORK/d3"

check "eleven entities, then the camera" "11 camera" \
  "$(grep -c '^entity ' "$WORK/d0") $(sed -n 12p "$WORK/d0" | cut -d' ' -f1)"
check "player ship" \
  "entity 1 mainship.lwo movetype=1 flag=5 useinput=0 x=1024.000 y=300.000 z=1192.000 yaw=0.000 pitch=0.000 roll=0.000 dx=0.000 dy=0.000 dz=0.000 locid=0 light=0 enemy=- owner=- die=0 thinktime=0.000" \
  "$(sed -n 1p "$WORK/d0")"
check "camera" \
  "camera flag=2 x=1024.000 y=300.000 z=1024.000 yaw=0.000 pitch=0.000 dyaw=0.000 dpitch=0.000 next=1 prev=1" \
  "$(sed -n 12p "$WORK/d0")"

# Ships at even positions, tanks at odd ones: each names the other as its
# enemy, both move at 128 + 4i, at random places and headings.
bad=$(awk 'NR >= 2 && NR <= 11 {
  for (f = 4; f <= NF; f++) { split($f, kv, "="); v[kv[1]] = kv[2] }
  i = int(($2 - 2) / 2); ship = $2 % 2 == 0
  want_enemy = ship ? $2 + 1 : $2 - 1
  if (v["movetype"] != (ship ? 1 : 2) || v["flag"] != 5 || v["y"] != (ship ? "300.000" : "0.000") ||
      v["dz"] != sprintf("%.3f", 128 + 4 * i) || v["enemy"] != want_enemy || v["owner"] != "-" ||
      v["dx"] != "0.000" || v["pitch"] != "0.000" || v["thinktime"] != "0.000" ||
      v["x"] < 0 || v["x"] >= 24576 || v["z"] < 0 || v["z"] >= 24576 ||
      v["yaw"] < 0 || v["yaw"] >= 32768 || v["x"] != int(v["x"]))
    print "entity " $2 ": " $0
}' "$WORK/d0")
check "enemy ships and tanks" "" "$bad"

# After a frame every entity knows its patch: column along x, row along z.
bad=$(awk '/^entity / {
  for (f = 4; f <= NF; f++) { split($f, kv, "="); v[kv[1]] = kv[2] }
  if (v["locid"] != int(v["x"] / 768) * 32 + int(v["z"] / 768)) print $0
}' "$WORK/d3")
check "patches after the third frame" "" "$bad"
check "the third frame's dump is whole" "11 end 3" \
  "$(grep -c '^entity ' "$WORK/d3") $(tail -n 1 "$WORK/d3")"

# Models by list position: the player's ship, then ship and tank pairs.
check "models" \
  "mainship.lwo enemy1.lwo tank.lwo enemy1.lwo tank.lwo enemy1.lwo tank.lwo enemy1.lwo tank.lwo enemy1.lwo tank.lwo" \
  "$(grep '^entity ' "$WORK/d0" | cut -d' ' -f3 | tr '\n' ' ' | sed 's/ $//')"

# The second frame's picture: the player's ship seen from behind in the
# middle, in its surface colours (orange exhausts, a red fin, blue wings on
# both sides of the centre line) over the landscape.
"$RUN" --frames 2 --seed 7 --capture "$WORK/cap" >/dev/null || fail "capture run"
counts=$(convert "$WORK/cap/frame-000002.png" -crop 160x160+240+160 +repage txt:- | awk -F'[(),]' '
  NR > 1 { x = $1 + 0; r = $3; g = $4; b = $5
    if (r > 120 && b < 70 && r - b > 80 && g > 60 && g < 140) orange++
    if (r > 100 && g < 60 && b < 60) red++
    if (b > 90 && b - r > 50) { if (x < 80) left++; else right++ } }
  END { print (orange >= 40) + 0, (red >= 10) + 0, (left >= 30) + 0, (right >= 30) + 0 }')
check "the ship in the middle: exhausts, fin, left wing, right wing" "1 1 1 1" "$counts"
rm -rf "$WORK/none" && "$RUN" --frames 2 --seed 7 --camera 1024,300,1024,16384,0 --capture "$WORK/none" >/dev/null
counts=$(convert "$WORK/none/frame-000002.png" -crop 160x160+240+160 +repage txt:- | awk -F'[(),]' '
  NR > 1 { r = $3; g = $4; b = $5; if (r > 120 && b < 70 && r - b > 80 && g > 60 && g < 140) n++ }
  END { print n + 0 }')
check "looking away, no exhaust colour in the middle" 0 "$counts"

# A FIFO where the player's ship model is looked for first is passed over
# at once, never waited on: the ship gets its model from the folders after.
mkdir "$WORK/fifo" && mkfifo "$WORK/fifo/mainship.lwo"
(cd "$WORK/fifo" && timeout 20 "$RUN" --frames 3 --seed 7 --dump 3) >"$WORK/out"; rc=$?
check "FIFO model: the runner ends its frames" 0 "$rc"
check "FIFO model: the ship's model from beside the build" "entity 1 mainship.lwo movetype=1" \
  "$(grep '^entity 1 ' "$WORK/out" | cut -d' ' -f1-4)"

"$RUN" --frames 1 --dump x >/dev/null 2>&1
check "a bad frame number is refused" 2 $?
"$RUN" --frames 3 --dump 4 >/dev/null 2>"$WORK/err"
check "a dump after the last frame is refused" "2 1" "$? $(grep -c 'after the last frame' "$WORK/err")"

finish
