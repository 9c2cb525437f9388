# Recorded demos on the runner: a scripted run recorded and played back on
# 1 and 7 threads gives the same dumps, pictures and sound; a changed input
# drifts at its frame; a file cut inside a frame plays to its last whole
# frame; damaged and random files get one line and exit code 2.
. "$(dirname "$0")/lib.sh"
BYTES="python3 $(dirname "$0")/demo_bytes.py"
D=$WORK/demo.dem

# Caps, Y (piloting the ship), the arrows, fire, the mouse, a pause, the
# joystick, the next object and a mouse button, each in the recording.
"$RUN" --frames 400 --seed 11 --record "$D" --key 2:caps --key 5:y --hold 10-60:up --hold 30-90:left \
  --hold 40-140:space --mouse 20:40,-6 --mouse 150:-300,20 --key 200:p --key 230:p \
  --joy 250:60000,10000,30000,2 --key 300:n --pointer-key 310 --pointer-key 311 --button 320-330:left \
  --dump-every 50 --capture "$WORK/rec" --capture-every 100 --audio "$WORK/rec.wav" >"$WORK/rec.out" 2>&1
check "the recording run ends as usual" 0 $?
for t in 1 7; do
  "$RUN" --play "$D" --threads $t --dump-every 50 --capture "$WORK/play$t" --capture-every 100 \
    --audio "$WORK/play$t.wav" >"$WORK/play$t.out" 2>"$WORK/play$t.err"
  check "played on $t threads: exit 0" 0 $?
  check "played on $t threads: in sync to its end" "demo played: 400 frames, in sync" "$(grep '^demo' "$WORK/play$t.out")"
  check "played on $t threads: the same dumps" "" "$(diff <(grep -e '^entity' -e '^camera' -e '^end' "$WORK/rec.out") \
    <(grep -e '^entity' -e '^camera' -e '^end' "$WORK/play$t.out") | head -3)"
  check "played on $t threads: the same pictures" "" "$(diff -r "$WORK/rec" "$WORK/play$t")"
  check "played on $t threads: the same sound" "" "$(cmp "$WORK/rec.wav" "$WORK/play$t.wav")"
done
# The recorded steps are the game's, whatever the runner's clock does.
"$RUN" --play "$D" --step-ms 5 --dump 400 >"$WORK/step.out" 2>&1
check "played on another clock: in sync, the same world" "$(sed -n '/^end 350$/,/^end 400$/p' "$WORK/rec.out" | grep -e '^entity' -e '^camera' -e '^end 400')" \
  "$(grep -e '^entity' -e '^camera' -e '^end' "$WORK/step.out")"
"$RUN" --play "$D" --timedemo >"$WORK/time.out" 2>&1
check "--timedemo: frames, seconds and frames per second" 1 \
  "$(grep -c -E '^timedemo: 400 frames, [0-9]+\.[0-9]{3} seconds, [0-9]+\.[0-9] fps$' "$WORK/time.out")"

# The settings that change what the world does are the recording's, not
# those of the settings file where it plays.
settings_file <<'EOF'
keys_at_start = yes
key_take_over = G
key_turn_left = K
mouse_x_scale = -40
EOF
"$RUN" --frames 200 --seed 8 --record "$WORK/keys.dem" --key 3:g --hold 10-60:k --mouse 30:25,0 --dump 200 >"$WORK/keys.out" 2>&1
check "recorded with keys moved: G took over" "Piloting your ship" "$(grep '^Piloting' "$WORK/keys.out")"
settings_file <<'EOF'
key_take_over = K
mouse_x_scale = 3
EOF
"$RUN" --play "$WORK/keys.dem" --dump 200 >"$WORK/keys-play.out" 2>&1
check "played with other settings: in sync" "demo played: 200 frames, in sync" "$(grep '^demo' "$WORK/keys-play.out")"
check "played with other settings: the same world" "$(grep -e '^entity' -e '^camera' -e '^end' "$WORK/keys.out")" \
  "$(grep -e '^entity' -e '^camera' -e '^end' "$WORK/keys-play.out")"
rm -r "$XDG_CONFIG_HOME"

# One byte of a frame's input changed: Y taken for B at frame 5 (the camera
# goes to the last object instead), the mouse's X movement at frame 150.
change() {  # change OFFSET HEX OUT
  cp "$D" "$3"
  printf "\\x$2" | dd of="$3" bs=1 seek="$1" conv=notrunc status=none
}
change "$($BYTES "$D" 5 key)" 42 "$WORK/key.dem"
"$RUN" --play "$WORK/key.dem" >"$WORK/key.out" 2>&1
check "a changed key: exit 1" 1 $?
check "a changed key: its frame and what differs" "demo drifts at frame 5: the camera differs first, in its x" \
  "$(grep '^demo' "$WORK/key.out")"
change "$(($($BYTES "$D" 150 mouse) + 3))" c1 "$WORK/mouse.dem"
"$RUN" --play "$WORK/mouse.dem" >"$WORK/mouse.out" 2>&1
check "a changed mouse movement: exit 1" 1 $?
check "a changed mouse movement: its frame and what differs" "demo drifts at frame 150: the camera differs first, in its x" \
  "$(grep '^demo' "$WORK/mouse.out")"

# Made by another version, or with other model files: it says it may
# drift, and plays (here in sync all the same: neither changed the world).
version=$(grep -a -b -o '1\.0\.0' "$D" | head -1 | cut -d: -f1)
change $((version + 4)) 39 "$WORK/version.dem"
"$RUN" --play "$WORK/version.dem" >"$WORK/version.out" 2>&1
check "another version: exit 0" 0 $?
check "another version: it says so, then plays" "$WORK/version.dem: recorded by version 1.0.9 of the program: it may drift
demo played: 400 frames, in sync" "$(grep -e 'may drift$' -e '^demo' "$WORK/version.out" | grep -v '^skyvex')"
mkdir "$WORK/models"
cp "$(dirname "$0")"/../../system/*.lwo "$WORK/models/"
printf 'X' >>"$WORK/models/laser1.lwo"  # a byte past the model's chunks: read, and ignored
run=$(cd "$(dirname "$RUN")" && pwd)/$(basename "$RUN")
(cd "$WORK/models" && "$run" --play "$D" >"$WORK/models.out" 2>&1)
check "other model files: it says so, then plays" "$D: recorded with other model files: it may drift
demo played: 400 frames, in sync" "$(grep -e 'may drift$' -e '^demo' "$WORK/models.out" | grep -v '^skyvex')"

# Cut inside frame 201, as a program killed while writing it leaves it.
cut=$(($($BYTES "$D" 201 record) + 30))
head -c $cut "$D" >"$WORK/cut.dem"
"$RUN" --play "$WORK/cut.dem" --dump 200 >"$WORK/cut.out" 2>&1
check "cut inside a frame: exit 0" 0 $?
check "cut inside a frame: where, and to which frame it plays" \
  "$WORK/cut.dem: cut short at byte $($BYTES "$D" 201 record), inside frame 201: it plays to frame 200" \
  "$(grep -m1 'cut short' "$WORK/cut.out" | sed 's/^skyvex: //')"
check "cut inside a frame: in sync to its last whole frame" "demo played: 200 frames, in sync" "$(grep '^demo' "$WORK/cut.out")"
check "cut inside a frame: the world as recorded" "$(sed -n '/^end 150$/,/^end 200$/p' "$WORK/rec.out" | grep -e '^entity' -e '^camera' -e '^end 200')" \
  "$(grep -e '^entity' -e '^camera' -e '^end' "$WORK/cut.out")"

# Killed before its first frame ended: nothing to play, and nothing wrong.
head -c $($BYTES "$D" 1 record) "$D" >"$WORK/none.dem"
"$RUN" --play "$WORK/none.dem" >"$WORK/none.out" 2>&1
check "no whole frame: exit 0, nothing played" "0 demo played: 0 frames, in sync" "$? $(grep '^demo' "$WORK/none.out")"

# A recording killed mid-run plays to its last whole frame.
"$RUN" --seed 3 --record "$WORK/killed.dem" --key 1:caps --hold 2-1000000:left >/dev/null 2>&1 &
killed=$!
for i in $(seq 100); do [ "$(stat -c %s "$WORK/killed.dem" 2>/dev/null || echo 0)" -gt 20000 ] && break; sleep 0.1; done
kill -9 $killed; wait $killed 2>/dev/null
"$RUN" --play "$WORK/killed.dem" >"$WORK/killed.out" 2>&1
check "a recording killed mid-run: exit 0" 0 $?
check "a recording killed mid-run: in sync" 1 "$(grep -c -E '^demo played: [0-9]+ frames, in sync$' "$WORK/killed.out")"

# Alt+R saves the recording kept from start-up into a new file of the demo
# folder and writes on there until Alt+R again; the next Alt+R saves
# another, from start-up again, written on to the end. Each plays in sync.
saves=$WORK/data/skyvex/demos
XDG_DATA_HOME=$WORK/data "$RUN" --frames 400 --seed 4 --keep-recording 65536 --key 1:caps --hold 20-80:left \
  --key 100:alt+r --key 200:alt+r --key 300:alt+r >"$WORK/keep.out" 2>&1
check "Alt+R: the run ends as usual" 0 $?
check "Alt+R: two recordings saved, named by date and time" 2 "$(ls "$saves" | grep -c -E '^skyvex-[0-9]{8}-[0-9]{6}(-2)?\.dem$')"
first=$(grep -m1 '^Recording into' "$WORK/keep.out" | sed 's/^Recording into \(.*\) from start-up.*/\1/')
second=$(grep '^Recording into' "$WORK/keep.out" | tail -1 | sed 's/^Recording into \(.*\) from start-up.*/\1/')
check "Alt+R: what each said" "Recording into A from start-up, 99 frames so far (Alt+R again ends it)
Demo saved: A (199 frames)
Recording into B from start-up, 299 frames so far (Alt+R again ends it)
Demo saved: B (400 frames)" "$(grep -e '^Recording into' -e '^Demo saved' "$WORK/keep.out" | sed -e "s|$first|A|" -e "s|$second|B|")"
check "Alt+R: each plays in sync from start-up" "demo played: 199 frames, in sync
demo played: 400 frames, in sync" "$(for f in "$first" "$second"; do "$RUN" --play "$f" 2>/dev/null | grep '^demo'; done)"
# Past its bound the memory ends the recording with a line; Alt+R then
# saves it up to there, and that plays in sync.
rm -rf "$WORK/data"
XDG_DATA_HOME=$WORK/data "$RUN" --frames 400 --seed 4 --keep-recording 16 --key 1:caps --key 300:alt+r \
  >"$WORK/full.out" 2>&1
full=$(grep -m1 '^The recording kept' "$WORK/full.out")
check "a full memory: one line, the frame it ends after" 1 \
  "$(echo "$full" | grep -c -E '^The recording kept for Alt\+R is full \(16 KiB\) after frame [0-9]+: it ends there$')"
kept=$(echo "$full" | sed 's/.*after frame \([0-9]*\):.*/\1/')
check "a full memory: saved up to its end, in sync" "demo played: $kept frames, in sync" \
  "$("$RUN" --play "$saves"/*.dem 2>/dev/null | grep '^demo')"

# Damaged files: one line on standard error naming the file and the byte,
# exit 2, nothing played.
h=$($BYTES "$D" 1 record)
key=$($BYTES "$D" 5 key)
damage() {  # damage NAME then the bytes of the file on standard input
  cat >"$WORK/$1.dem"
  "$RUN" --play "$WORK/$1.dem" >"$WORK/$1.out" 2>"$WORK/$1.err"
  check "$1: exit 2" 2 $?
  check "$1: one line naming the file and the byte" 1 "$(grep -c "^skyvex: $WORK/$1.dem: byte [0-9]*: " "$WORK/$1.err")"
  check "$1: nothing else on standard error" 1 "$(wc -l <"$WORK/$1.err")"
  check "$1: no frame played" "" "$(grep '^demo' "$WORK/$1.out")"
}
B=$WORK/bytes  # each file made here first: damage runs in this shell, to count its failures
damage empty </dev/null
damage text <"$0"
head -c 30 "$D" >"$B"; damage header-cut <"$B"
{ head -c 8 "$D"; printf '\x09\x00'; tail -c +11 "$D"; } >"$B"; damage version <"$B"
{ head -c $key "$D"; printf '\x2c\x01'; tail -c +$((key + 3)) "$D"; } >"$B"; damage key-code <"$B"
{ head -c $((h + 1)) "$D"; printf '\xf0\xff\xff\xff'; tail -c +$((h + 6)) "$D"; } >"$B"; damage negative-length <"$B"
{ head -c $((h + 21)) "$D"; printf '\xff\xff'; tail -c +$((h + 24)) "$D"; } >"$B"; damage message-count <"$B"
{ head -c $h "$D"; printf 'Z'; tail -c +$((h + 2)) "$D"; } >"$B"; damage record-kind <"$B"
{ head -c $((h + 1)) "$D"; printf '\xff\xff\xff\x7f'; tail -c +$((h + 6)) "$D"; } >"$B"; damage huge-length <"$B"
{ cat "$D"; printf 'F'; } >"$B"; damage after-end <"$B"
for i in 1 2 3 4 5 6 7 8 9 10; do
  python3 -c "import random, sys; r = random.Random($i); n = r.randrange(1, 4000)
sys.stdout.buffer.write((b'SKYVXDEM\x01\x00' if $i % 2 else b'') + bytes(r.randrange(256) for _ in range(n)))" >"$B"
  damage random$i <"$B"
done
finish
