# Shared helpers for the end-to-end tests. $1 is build/skyvex, $2 build/skyvex-run.
SKYVEX=$1
RUN=$2
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}
finish() {
  [ "$fails" -eq 0 ] && { echo "all passed"; exit 0; }
  echo "$fails failed"; exit 1
}
# The value of FIELD in the trace line of frame F (from a file of trace lines).
trace_at() {  # trace_at FILE FRAME FIELD
  grep "^trace frame=$2 " "$1" | tr ' ' '\n' | sed -n "s/^$3=//p"
}
# Presses and releases a key as a person does, held for a third of a
# second: a press and release inside one frame's message drain would set
# and clear the key state before the frame looks at it (on a loaded
# machine a frame can take a tenth of a second).
press() {
  timeout 5 xdotool keydown "$1"
  sleep 0.3
  timeout 5 xdotool keyup "$1"
}
# Waits up to 10 s for the program started as $pid to end; its exit code
# goes into $rc.
wait_end() {
  for i in $(seq 100); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then kill -9 $pid; wait $pid 2>/dev/null; rc="still running"; return; fi
  wait $pid; rc=$?
}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
