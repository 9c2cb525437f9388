# Taking over a ship or tank on the headless runner: the pilot's keys and
# joystick in the entity dump, the joystick switched off by a failed read
# and on again by J, the mouse turning the chase camera with the focus
# lost and back, and the frame statistics with the world present.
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

# Caps, N twice to the first tank (entity 3), Y; A held for 30 frames,
# then Left; N hands it back. A key at F shows in the dump of F, the state
# after F frames.
"$RUN" --frames 60 --seed 7 --key 1:caps --key 2:n --key 3:n --key 4:y --hold 5-34:a \
  --hold 35-41:left --key 46:n --dump 3 --dump 4 --dump 20 --dump 34 --dump 36 --dump 42 \
  --dump 45 --dump 46 >"$O"
check "N, N: the camera follows the tank" "3 2" "$(dump_at "$O" 3 camera next) $(dump_at "$O" 3 'entity 3' movetype)"
check "Y: the tank is the user's" "1 -1" "$(dump_at "$O" 4 'entity 3' useinput) $(dump_at "$O" 4 'entity 3' flag)"
check "A held: forward speed 8 steps of 64" 512.000 "$(dump_at "$O" 20 'entity 3' dz)"
check "A held: still 512 at its last frame" 512.000 "$(dump_at "$O" 34 'entity 3' dz)"
check "A held: no turn" "$(dump_at "$O" 20 'entity 3' yaw)" "$(dump_at "$O" 34 'entity 3' yaw)"
# Left: dyaw -512, which a tank at zero roll turns at twice that, for two
# frames of 16 ms: -32.768.
check "Left: the tank turns left" -32.768 \
  "$(minus "$(dump_at "$O" 36 'entity 3' yaw)" "$(dump_at "$O" 34 'entity 3' yaw)")"
check "A released: no forward speed" 0.000 "$(dump_at "$O" 36 'entity 3' dz)"
check "keys released: no turn" "$(dump_at "$O" 42 'entity 3' yaw)" "$(dump_at "$O" 45 'entity 3' yaw)"
check "N: control handed back" "0 5 4" \
  "$(dump_at "$O" 46 'entity 3' useinput) $(dump_at "$O" 46 'entity 3' flag) $(dump_at "$O" 46 camera next)"

# The joystick's buttons on the taken-over player ship (entity 1), the
# stick at its centre and the throttle at its top (no speed), A held
# (forward speed 512). Its shots
# since the take-over at 0.032 s are those owned by entity 1 that end no
# earlier than a shot fired then: single shots live 3 s, twin shots 4 s.
shots() {  # shots RUNNER-OPTIONS...: "DZ THINKTIME" of each shot the ship fired after Y
  "$RUN" --frames 100 --seed 7 --key 1:caps --key 2:y --hold 2-100:a --dump 100 "$@" |
    awk '$1 == "end" { exit } $1 == "entity" && /movetype=3 / && / owner=1 / {
      for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      if (v["thinktime"] >= (v["dz"] == 500 ? 4 : 3) + 0.032) print v["dz"], v["thinktime"] }'
}
spacings() { awk 'NR > 1 { d = sprintf("%.3f", $2 - t); s[d] = 1 } { t = $2 } END { for (d in s) print d }'; }
stick() { echo "--joy 0:32767,32767,65535,$1"; }
s1=$(shots $(stick 1))
check "button 1: single shots at dz + 600" 1112.000 "$(echo "$s1" | cut -d' ' -f1 | sort -u)"
# At 16 ms a frame the rate limit of 0.1 s lets every seventh frame fire.
check "button 1: one shot every 0.112 s" 0.112 "$(echo "$s1" | spacings)"
[ "$(echo "$s1" | grep -c .)" -ge 8 ] || fail "button 1 fires all along: $(echo "$s1" | grep -c .) shots"
s3=$(shots $(stick 3))
check "both buttons: the same single shots, no twin shot" "$s1" "$s3"
s2=$(shots $(stick 2))
check "button 2: twin shots, a pair a second" "4 500.000 1.008" \
  "$(echo "$s2" | grep -c .) $(echo "$s2" | cut -d' ' -f1 | sort -u) $(echo "$s2" | sort -u | spacings)"

# Space and Enter fire as buttons 1 and 2, with no joystick at all: the
# same shots at the same times; held together, or with a button, the
# single shots alone. The settings file's keyboard_fire = no turns them off.
check "Space held: button 1's single shots at its rate" "$s1" "$(shots --hold 2-100:space)"
check "Enter held: button 2's twin shots" "$s2" "$(shots --hold 2-100:enter)"
check "Space and Enter held: the single shots alone" "$s1" "$(shots --hold 2-100:space --hold 2-100:enter)"
check "Enter and button 1: the single shots alone" "$s1" "$(shots $(stick 1) --hold 2-100:enter)"
echo "keyboard_fire = no" | settings_file
check "keyboard_fire = no: Space and Enter fire nothing" "" "$(shots --hold 2-100:space --hold 2-100:enter)"
check "keyboard_fire = no: button 1 still fires" "$s1" "$(shots $(stick 1))"
rm "$XDG_CONFIG_HOME/skyvex/skyvex.conf"
# Before Caps Lock Space quits, as every key does.
"$RUN" --frames 50 --seed 7 --key 3:space --trace 2>"$WORK/trace" >/dev/null
check "Space before Caps Lock ends the run after that frame" 3 \
  "$(tail -1 "$WORK/trace" | tr ' ' '\n' | sed -n 's/^frame=//p')"

# The joystick switch (joy= in the trace of frame F is JoyActive after F
# frames). The tank is taken over at frame 4, so its controls read the
# joystick from frame 4 on.
while IFS='|' read -r name opts want; do
  "$RUN" --frames 40 --seed 7 --trace --key 1:caps --key 2:n --key 3:n --key 4:y $opts \
    2>"$WORK/trace" >/dev/null
  got=""
  for f in 3 4 20 21 30 31 32 39; do got="$got $f:$(trace_at "$WORK/trace" $f joy)"; done
  check "joystick $name" "$want" "${got# }"
done <<'TABLE'
absent: the first read fails and switches it off||3:16 4:0 20:0 21:0 30:0 31:0 32:0 39:0
absent, J: on, and off again at the next read|--key 31:j|3:16 4:0 20:0 21:0 30:0 31:1 32:0 39:0
present: stays on|--joy 0:32767,32767,65535,0|3:16 4:16 20:16 21:16 30:16 31:16 32:16 39:16
unplugged at 21: off in that frame|--joy 0:32767,32767,65535,0 --unplug 21|3:16 4:16 20:16 21:0 30:0 31:0 32:0 39:0
unplugged, J while still out: off again|--joy 0:32767,32767,65535,0 --unplug 21 --key 31:j|3:16 4:16 20:16 21:0 30:0 31:1 32:0 39:0
plugged in again, J: on for good|--joy 0:32767,32767,65535,0 --unplug 21 --joy 26:1,2,3,0 --key 31:j|3:16 4:16 20:16 21:0 30:0 31:1 32:1 39:1
no joystick support: 0, J on, off at the next read|--no-joystick --key 31:j|3:0 4:0 20:0 21:0 30:0 31:1 32:0 39:0
TABLE
# The stick steers the tank from its centre: full right is dyaw +4096,
# which turns a tank at 8192 steps a second, 131.072 in 16 ms.
"$RUN" --frames 12 --seed 7 --joy 0:65535,32767,65535,0 --key 1:caps --key 2:n --key 3:n \
  --key 4:y --dump 10 --dump 11 >"$O"
check "stick right turns the tank right" 131.072 \
  "$(minus "$(dump_at "$O" 11 'entity 3' yaw)" "$(dump_at "$O" 10 'entity 3' yaw)")"

# The mouse turns the chase camera: 10 steps of yaw per count across, one
# of pitch per count down. The ship is taken over first, so that no
# autopilot moves the camera's rest direction, and the camera has settled
# by frame 40. Three buffered events in one frame: the last of each axis.
"$RUN" --frames 100 --seed 7 --key 1:caps --key 2:y \
  --mouse 41:3,0 --mouse 41:5,0 --mouse 41:0,-2 \
  --focus 51:0 --mouse 56:-30,0 --focus 61:1 --mouse 66:0,7 \
  --dump 40 --dump 41 --dump 55 --dump 56 --dump 65 --dump 66 >"$O"
check "X +3, X +5, Y -2: the camera turns by 50 and 2" "50.000 -2.000" \
  "$(minus "$(dump_at "$O" 41 camera dyaw)" "$(dump_at "$O" 40 camera dyaw)") $(minus "$(dump_at "$O" 41 camera dpitch)" "$(dump_at "$O" 40 camera dpitch)")"
check "focus lost: the mouse does nothing" "$(dump_at "$O" 55 camera dyaw)" "$(dump_at "$O" 56 camera dyaw)"
check "focus back: the mouse turns the camera again" 7.000 \
  "$(minus "$(dump_at "$O" 66 camera dpitch)" "$(dump_at "$O" 65 camera dpitch)")"

# The mouse turns the camera whether the pointer is held or free, as long
# as the display has the focus: before Caps Lock, paused, after Alt+G let
# it go (the pointer key, either way of pressing it, changes only the
# hold). Each frame F below gets a move of 0,5; the table gives the
# camera's pitch change in it.
"$RUN" --frames 80 --seed 7 --key 5:caps --key 6:y --key 41:p --key 51:alt+g --key 61:p \
  --mouse 3:0,5 --mouse 45:0,5 --mouse 55:0,5 --mouse 65:0,5 --pointer-key 70 --mouse 72:0,5 \
  --dump-every 1 >"$O"
while read -r f want what; do
  check "$what" "$want" "$(minus "$(dump_at "$O" $f camera dpitch)" "$(dump_at "$O" $((f - 1)) camera dpitch)")"
done <<'TABLE'
3 5.000 before Caps Lock the pointer is free and the mouse turns the camera
45 5.000 paused, free: it turns the camera
55 5.000 Alt+G while paused, held: it turns the camera
65 5.000 resumed: it turns the camera
72 5.000 Alt+G while running, let go: it turns the camera
TABLE

# The left and right mouse buttons fire as joystick buttons 1 and 2 while
# the pointer is held; keyboard_fire = no turns them off with the keys.
check "left button held: button 1's single shots" "$s1" "$(shots --button 2-100:left)"
check "right button held: button 2's twin shots" "$s2" "$(shots --button 2-100:right)"
check "left button with the pointer let go: no shots" "" "$(shots --button 2-100:left --pointer-key 2)"
echo "keyboard_fire = no" | settings_file
check "keyboard_fire = no: the mouse buttons fire nothing" "" "$(shots --button 2-100:left --button 2-100:right)"
rm "$XDG_CONFIG_HOME/skyvex/skyvex.conf"

# B steps the camera back onto a shot, Y pilots it and button 1 fires from
# it; a ship its shots hit hunts it until it ends, and then no more (a read
# of the deleted shot ends the sanitizer build's runner).
"$RUN" --frames 800 --seed 7 --step-ms 17 --threads 1 --key 1:caps --key 700:b --hold 701-717:b \
  --key 718:y --joy 0:32767,32767,65535,1 --dump 718 >"$O"; rc=$?
check "piloted shot: exit code" 0 "$rc"
n=$(dump_at "$O" 718 camera next)
check "piloted shot: the camera's target is a shot in the user's hands" "3 -1 1" \
  "$(dump_at "$O" 718 "entity $n" movetype) $(dump_at "$O" 718 "entity $n" flag) $(dump_at "$O" 718 "entity $n" useinput)"

# Frame statistics with the world present: every frame visits at least
# the eleven start-up entities, draws at least the followed ship and not
# all of them; the patch map shows the followed ship's patch drawn.
"$RUN" --frames 80 --seed 7 --key 1:caps --key 71:i --key 76:h --dump 75 >"$O"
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
