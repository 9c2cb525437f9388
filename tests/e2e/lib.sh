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
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The settings file the programs read: a folder of the test's own, never
# the developer's. settings_file writes it from standard input.
export XDG_CONFIG_HOME="$WORK/config"
settings_file() {
  mkdir -p "$XDG_CONFIG_HOME/skyvex"
  cat >"$XDG_CONFIG_HOME/skyvex/skyvex.conf"
}
# The windows' places kept between runs: a folder of the test's own too.
export XDG_STATE_HOME="$WORK/state"
