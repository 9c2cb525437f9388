# Recorded demos of the real program in a virtual X server: a run played
# with real keys and the mouse is recorded, the runner plays it back in
# sync on 1 and 7 threads with the same dumps and pictures, and the
# program plays it back in its window, paused and gone on with P, in sync.
. "$(dirname "$0")/lib.sh"
XVFB_SCREEN=1280x1024
. "$(dirname "$0")/xsession.sh"
D=$WORK/x.dem


# Alt+R mid-run saves the recording kept from start-up there, and it is
# written on to the end: the same run as --record's file.
export XDG_DATA_HOME=$WORK/data
start --record "$D"
press Caps_Lock
sleep 0.3
press n
press alt+r
press y
timeout 5 xdotool keydown Up; sleep 0.6; timeout 5 xdotool keyup Up
timeout 5 xdotool keydown Left keydown space; sleep 0.8; timeout 5 xdotool keyup space keyup Left
timeout 5 xdotool mousemove_relative -- 60 -20; sleep 0.2
timeout 5 xdotool mousemove_relative -- -120 30; sleep 0.2
press p
sleep 0.3
press p
sleep 0.3
press q
wait_end
check "the recorded run ends with Q" 0 "$rc"
"$RUN" --play "$D" --threads 1 --dump-every 25 --capture "$WORK/p1" --capture-every 25 >"$WORK/p1.out" 2>&1
check "the runner plays it on 1 thread: exit 0" 0 $?
check "the recording holds the keys: Y, P and P again" "Piloting enemy ship 1 of 5 Paused Resumed" \
  "$(grep -e '^Piloting' -e '^Paused' -e '^Resumed' "$WORK/p1.out" | tr '\n' ' ' | sed 's/ $//')"
played=$(grep '^demo played' "$WORK/p1.out")
check "the runner plays it on 1 thread: in sync" 1 "$(echo "$played" | grep -c -E '^demo played: [0-9]+ frames, in sync$')"
"$RUN" --play "$D" --threads 7 --dump-every 25 --capture "$WORK/p7" --capture-every 25 >"$WORK/p7.out" 2>&1
check "the runner plays it on 7 threads: exit 0" 0 $?
check "7 threads: in sync, as many frames" "$played" "$(grep '^demo played' "$WORK/p7.out")"
check "7 threads: the same dumps" "" "$(diff <(grep -e '^entity' -e '^camera' -e '^end' "$WORK/p1.out") \
  <(grep -e '^entity' -e '^camera' -e '^end' "$WORK/p7.out") | head -3)"
check "7 threads: the same pictures" "" "$(diff -r "$WORK/p1" "$WORK/p7")"
check "the pictures are there" 1 "$(ls "$WORK/p1" | grep -c -m1 png)"

saved=$(ls "$WORK/data/skyvex/demos/"*.dem 2>/dev/null)
check "Alt+R saved one recording" 1 "$(echo "$saved" | grep -c -E '/skyvex-[0-9]{8}-[0-9]{6}\.dem$')"
check "Alt+R said where" 1 "$(grep -c "^skyvex: Recording into $saved from start-up" "$WORK/err")"
"$RUN" --play "$saved" --dump-every 25 >"$WORK/saved.out" 2>&1
check "the Alt+R recording plays in sync from start-up, as many frames" "$played" "$(grep '^demo' "$WORK/saved.out")"
check "the Alt+R recording: the same dumps" "" "$(diff <(grep -e '^entity' -e '^camera' -e '^end' "$WORK/p1.out") \
  <(grep -e '^entity' -e '^camera' -e '^end' "$WORK/saved.out") | head -3)"

# The program plays it in its window; P pauses the playback and goes on,
# and the user's other keys do nothing.
start --play "$D"
press p
sleep 0.5
press n
press p
wait_end 60
check "the program plays it: exit 0" 0 "$rc"
check "the program plays it: in sync, as many frames" "skyvex: $played" "$(grep '^skyvex: demo played' "$WORK/err")"
check "P paused the playback and went on" "skyvex: Playback paused (P goes on) skyvex: Playback goes on" \
  "$(grep 'skyvex: Playback' "$WORK/err" | tr '\n' ' ' | sed 's/ $//')"
# --timedemo: as fast as it draws, then how fast.
start --play "$D" --timedemo
wait_end 60
check "--timedemo in the window: exit 0" 0 "$rc"
check "--timedemo in the window: frames, seconds, frames per second" 1 \
  "$(grep -c -E "^skyvex: timedemo: $(echo "$played" | tr -dc 0-9) frames, [0-9.]+ seconds, [0-9.]+ fps$" "$WORK/err")"
finish
