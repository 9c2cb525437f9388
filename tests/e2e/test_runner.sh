# The program on the headless runner and the real binary's start-up
# refusals and display check.
. "$(dirname "$0")/lib.sh"

# Start-up: the console's first two lines.
out=$("$RUN" --frames 120 --step-ms 16); rc=$?
check "120 frames exit code" 0 "$rc"
check "first console line is the working directory" "$(pwd)" "$(echo "$out" | sed -n 1p)"
check "second console line" "Please wait.  Terraforming.  Hit Caps to gain keyboard usage" "$(echo "$out" | sed -n 2p)"

# Captures: the picture of every K-th frame, K, 2K, ..., as a 640 x 480
# PNG; with nothing drawn yet it is the clear colour, the fog colour (32,
# 32, 64).
"$RUN" --frames 5 --capture "$WORK/shots" --capture-every 2 >/dev/null; rc=$?
check "capture run exit code" 0 "$rc"
check "captured frames" "frame-000002.png frame-000004.png" "$(cd "$WORK/shots" && echo *)"
if command -v convert >/dev/null; then
  check "capture size and colour" "640x480 srgb(32,32,64)" \
    "$(convert "$WORK/shots/frame-000004.png" -format '%wx%h %[pixel:p{5,5}]' info:)"
fi
"$RUN" --frames 2 --capture /proc/no-such-place >/dev/null 2>"$WORK/err"; rc=$?
check "capture into a folder that cannot be made" 2 "$rc"
check "capture into a folder that cannot be made: why" \
  "skyvex-run: cannot make the capture folder (No such file or directory): /proc/no-such-place (see skyvex-run --help)" \
  "$(cat "$WORK/err")"
# Captures that cannot be written: a line for each frame, the run goes on
# (its dumps are all there) and fails.
touch "$WORK/file"
"$RUN" --frames 3 --capture "$WORK/file" --capture-every 2 --dump 1 --dump 3 >"$WORK/out" 2>"$WORK/err"; rc=$?
check "captures into a file: exit code" 1 "$rc"
check "captures into a file: one line per frame" \
  "skyvex-run: cannot write $WORK/file/frame-000002.png" "$(cat "$WORK/err")"
check "captures into a file: the other output stays" "end 1 end 3" "$(grep '^end ' "$WORK/out" | tr '\n' ' ' | sed 's/ $//')"
# A capture is the picture its frame drew, written when the next frame
# shows it or, for the last frame, at the end: frame 2 of three is frame 2
# of two, and differs from frame 1.
"$RUN" --frames 3 --seed 7 --capture "$WORK/three" >/dev/null
"$RUN" --frames 2 --seed 7 --capture "$WORK/two" >/dev/null
cmp -s "$WORK/three/frame-000002.png" "$WORK/two/frame-000002.png" ||
  fail "frame 2 captured in the run is frame 2 captured at its end"
cmp -s "$WORK/three/frame-000001.png" "$WORK/three/frame-000002.png" && fail "frames 1 and 2 differ"

# Outputs that are no regular files are refused at once, never waited on:
# a FIFO as the sound file (opening it would wait for a reader), a device,
# a folder; a FIFO where a capture is written fails that capture alone.
mkfifo "$WORK/fifo"
while IFS='|' read -r audio why; do
  timeout 10 "$RUN" --frames 2 --audio "$audio" >/dev/null 2>"$WORK/err"; rc=$?
  check "--audio $audio: exit code" 2 "$rc"
  check "--audio $audio: one line" "skyvex-run: cannot write the sound file ($why): $audio (see skyvex-run --help)" \
    "$(cat "$WORK/err")"
done <<TABLE
$WORK/fifo|not a regular file
/dev/null|not a regular file
$WORK|a folder, not a file
TABLE
check "the FIFO is left as it was" p "$(stat -c %A "$WORK/fifo" | cut -c1)"
mkdir "$WORK/fifos"
mkfifo "$WORK/fifos/frame-000002.png.part"
timeout 20 "$RUN" --frames 3 --capture "$WORK/fifos" >/dev/null 2>"$WORK/err"; rc=$?
check "a FIFO in a capture's way: exit code" 1 "$rc"
check "a FIFO in a capture's way: its line" "skyvex-run: cannot write $WORK/fifos/frame-000002.png" "$(cat "$WORK/err")"
check "a FIFO in a capture's way: the other captures written, the FIFO left" \
  "frame-000001.png frame-000002.png.part frame-000003.png" "$(cd "$WORK/fifos" && echo *)"
# Given twice, the last --audio and --capture count: the first file and
# folder are not made, and the sound file's header tells its size.
"$RUN" --frames 10 --audio "$WORK/first.wav" --audio "$WORK/last.wav" \
  --capture "$WORK/first" --capture "$WORK/last" >/dev/null; rc=$?
check "--audio and --capture twice: exit code" 0 "$rc"
check "--audio and --capture twice: the first file and folder not made" "" "$(cd "$WORK" && ls -d first* 2>/dev/null)"
check "--audio and --capture twice: the last ones made" "yes" "$([ -d "$WORK/last" ] && [ -s "$WORK/last.wav" ] && echo yes)"
"$RUN" --frames 10 --audio "$WORK/same.wav" --audio "$WORK/same.wav" >/dev/null
check "the same --audio twice: the RIFF size is the file's less 8" "$(($(stat -c %s "$WORK/same.wav") - 8))" \
  "$(od -An -tu4 -j4 -N4 "$WORK/same.wav" | tr -d ' ')"

# The system keys as a hand presses them (Alt down first, up last). Alt+S,
# held: one screenshot, of the picture shown next (frame 4's, the one
# frame 5's swap shows), in the capture folder beside its capture and the
# same file; before Caps Lock it does not end the run, as S would.
"$RUN" --frames 8 --hold 5-7:alt+s --capture "$WORK/sys" --trace >/dev/null 2>"$WORK/err"; rc=$?
check "Alt+S held: exit code" 0 "$rc"
check "Alt+S held: one screenshot beside the captures" "screenshot-000004.png" \
  "$(cd "$WORK/sys" && ls screenshot-*)"
cmp -s "$WORK/sys/screenshot-000004.png" "$WORK/sys/frame-000004.png" ||
  fail "the screenshot is the picture of frame 4"
check "Alt+S held: its line" "skyvex: screenshot saved to $WORK/sys/screenshot-000004.png" \
  "$(grep screenshot "$WORK/err")"
check "Alt+S before Caps Lock: the run goes on" 1 "$(grep -c '^trace frame=7 ' "$WORK/err")"
# Without --capture: in the pictures folder, as the program saves them.
XDG_PICTURES_DIR="$WORK/pictures" "$RUN" --frames 8 --key 5:alt+s >/dev/null 2>"$WORK/err"; rc=$?
check "Alt+S without --capture: exit code" 0 "$rc"
check "Alt+S without --capture: one file in the pictures folder" 1 \
  "$(ls "$WORK/pictures/Skyvex" | grep -c '^skyvex-.*\.png$')"
# A screenshot that cannot be written fails the run, as a capture does.
"$RUN" --frames 8 --key 5:alt+s --capture "$WORK/file" --capture-every 100 >/dev/null 2>"$WORK/err"; rc=$?
check "a screenshot into a file: exit code and line" "1 skyvex-run: cannot write $WORK/file/screenshot-000004.png" \
  "$rc $(cat "$WORK/err")"
# Alt+M: what the sound output records from then on is silence, until the
# next Alt+M; the sound goes on underneath, so the end is as without them.
"$RUN" --frames 60 --seed 7 --audio "$WORK/plain.wav" >/dev/null 2>&1
"$RUN" --frames 60 --seed 7 --audio "$WORK/muted.wav" --key 1:alt+m --key 30:alt+m >"$WORK/out" 2>"$WORK/err"
check "Alt+M twice: its lines" "skyvex: sound muted (Alt+M: on again) skyvex: sound on" "$(tr '\n' ' ' <"$WORK/err" | sed 's/ $//')"
check "Alt+M twice: the same lines on the console" "Sound muted (Alt+M: on again)|Sound on" \
  "$(grep '^Sound' "$WORK/out" | paste -sd '|')"
check "Alt+M: the first 28 frames (768 sound frames each) silent" 0 \
  "$(head -c $((44 + 28 * 3072)) "$WORK/muted.wav" | tail -c +45 | tr -d '\0' | wc -c)"
cmp -s <(tail -c 30720 "$WORK/plain.wav") <(tail -c 30720 "$WORK/muted.wav") ||
  fail "after the second Alt+M the sound is as without them"
cmp -s "$WORK/plain.wav" "$WORK/muted.wav" && fail "Alt+M silences the recording"
# Alt+G: the pointer's state on standard error and on the console, where a
# player started from a launcher reads it.
"$RUN" --frames 12 --seed 7 --key 1:caps --key 5:alt+g --key 9:alt+g >"$WORK/out" 2>"$WORK/err"
check "Alt+G twice after Caps Lock: its lines" \
  "skyvex: pointer free (Alt+G: hold it)|skyvex: pointer held (Alt+G: let go)" "$(paste -sd '|' "$WORK/err")"
check "Alt+G twice after Caps Lock: on the console" \
  "Pointer free (Alt+G: hold it)|Pointer held (Alt+G: let go)" "$(grep '^Pointer' "$WORK/out" | paste -sd '|')"

# Screen-saver switches refuse before any window exists (no console line,
# and the real binary does not even look for a display).
for args in "/p" "/P" "/c" "/C" "x /p" "a b c /C" "/p /c"; do
  out=$("$RUN" --frames 5 --args "$args"); rc=$?
  check "runner refuses [$args]" "1:" "$rc:$out"
  env -u DISPLAY -u WAYLAND_DISPLAY "$SKYVEX" $args >/dev/null 2>&1; rc=$?
  check "skyvex refuses [$args]" 1 "$rc"
done
for args in "-p" "/pp" "/cx" "p" "-C"; do
  "$RUN" --frames 2 --args "$args" >/dev/null; rc=$?
  check "runner accepts [$args]" 0 "$rc"
  env -u DISPLAY -u WAYLAND_DISPLAY "$SKYVEX" $args >/dev/null 2>&1; rc=$?
  check "skyvex goes on to look for a display with [$args]" 2 "$rc"
done

# Without a display: one clear line and exit code 2, at once.
start=$(date +%s%N)
env -u DISPLAY -u WAYLAND_DISPLAY timeout 5 "$SKYVEX" >"$WORK/out" 2>"$WORK/err"; rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
check "no display exit code" 2 "$rc"
check "no display: one line on standard error" 1 "$(wc -l <"$WORK/err")"
grep -q "no display" "$WORK/err" || fail "the line says there is no display: $(cat "$WORK/err")"
[ "$ms" -lt 1000 ] || fail "no-display exit took $ms ms"

finish
