# The real program's sound in a virtual X server, through SDL's disk audio
# driver (the device's samples go to a file as a sound card would play
# them): heard within seconds of start-up, Alt+M makes it silent and
# brings it back; without a sound device, one line and silence.
. "$(dirname "$0")/lib.sh"
XVFB_SCREEN=1280x1024
. "$(dirname "$0")/xsession.sh"

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/sound.raw"
# The loudest sample among the bytes of the device's file from byte FROM on
# (16-bit stereo); "none" while there are none yet.
loudest_from() {
  python3 -c '
import array, sys
with open(sys.argv[1], "rb") as f:
    f.seek(int(sys.argv[2]))
    data = f.read()
data = data[:len(data) // 2 * 2]
a = array.array("h", data)
if sys.byteorder == "big": a.byteswap()
print(max(map(abs, a)) if a else "none")' "$SDL_DISKAUDIOFILE" "$1" 2>/dev/null || echo none
}
size() { stat -c %s "$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0; }
# Waits up to 10 s for sound from byte FROM on; the seconds it took, or
# "never".
heard_from() {
  local t0=$(date +%s%N) from=$1
  for i in $(seq 100); do
    l=$(loudest_from "$from")
    if [ "$l" != none ] && [ "$l" -gt 100 ]; then
      echo $(( ($(date +%s%N) - t0) / 1000000000 ))
      return
    fi
    sleep 0.1
  done
  echo never
}
# Bytes the device takes in half a second: 48000 frames of 4 bytes a second.
HALF_SECOND=96000

# 1. The engine of the followed ship is heard within seconds.
start
t=$(heard_from 0)
echo "heard $t s after the windows showed"
[ "$t" != never ] && [ "$t" -le 5 ] || fail "sound within 5 s of the windows showing (took: $t)"

# 2. Alt+M (a system key: before Caps Lock it does not quit): what the
# device gets after a moment is silence, half a second of it and more.
press alt+m
sleep 0.5
mark=$(size)
sleep 1
kill -0 $pid 2>/dev/null || fail "Alt+M must not quit"
check "the device went on taking samples while muted" 1 "$(( $(size) - mark >= HALF_SECOND ))"
check "muted: silence" 0 "$(loudest_from "$mark")"
grep -q "sound muted" "$WORK/err" || fail "Alt+M says so on standard error"

# 3. Alt+M again: heard again.
press alt+m
t=$(heard_from "$(size)")
[ "$t" != never ] && [ "$t" -le 2 ] || fail "Alt+M again: sound again within 2 s (took: $t)"
press q
wait_end
check "quit after the sound checks exit code" 0 "$rc"

# 4. No sound: a driver SDL does not have, and a device the sound library
# does not know (which it complains of on standard error by itself). The
# program runs on, silent, and standard error carries nothing about it.
rm -f "$SDL_DISKAUDIOFILE"
for driver in no-such-driver alsa; do
  export SDL_AUDIODRIVER=$driver AUDIODEV=no-such-device
  start
  sleep 1
  kill -0 $pid 2>/dev/null || fail "$driver: without a sound device the program runs on"
  press q
  wait_end
  check "$driver: quit without a sound device exit code" 0 "$rc"
  check "$driver: nothing on standard error about it" "" "$(grep -i 'alsa\|audio\|sound\|pcm' "$WORK/err")"
done
check "no file from the disk driver" 0 "$(size)"

finish
