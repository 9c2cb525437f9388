# What the real program answers before it opens a window: --help, -h and
# --version with or without a display; a display that cannot be opened,
# named with its cause in one line of our own; the runner without options.
. "$(dirname "$0")/lib.sh"

VERSION=$(sed -n 's/^project(skyvex VERSION \([^ ]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
# A display number no X server of this machine holds.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

for display in none ":$free"; do
  if [ $display = none ]; then set -- env -u DISPLAY -u WAYLAND_DISPLAY; else set -- env -u WAYLAND_DISPLAY DISPLAY=$display; fi
  "$@" timeout 5 "$SKYVEX" --help >"$WORK/help" 2>"$WORK/err"
  check "--help, display $display: exit code and nothing on standard error" "0:" "$?:$(cat "$WORK/err")"
  for want in "usage: skyvex" "Press Caps Lock first" "Skyvex display" "Alt+Enter" "F1" "Alt+M" "Alt+G" \
              "Space / Enter" "skyvex.conf" "SKYVEX_RESOLUTION" "SKYVEX_LOOK" "man 6 skyvex"; do
    grep -qF "$want" "$WORK/help" || fail "--help, display $display: the usage names [$want]"
  done
  "$@" timeout 5 "$SKYVEX" -h >"$WORK/h"
  check "-h, display $display: exit code" 0 "$?"
  cmp -s "$WORK/help" "$WORK/h" || fail "-h, display $display: the same usage as --help"
  version=$("$@" timeout 5 "$SKYVEX" --version); rc=$?
  check "--version, display $display" "0 skyvex $VERSION" "$rc $version"
done
check "--version prints one line" 1 "$(env -u DISPLAY -u WAYLAND_DISPLAY "$SKYVEX" --version | wc -l)"

# The screen-saver switches still win wherever they stand; other words are
# ignored and the program goes on to look for a display.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 5 "$SKYVEX" --help /p >"$WORK/out" 2>&1
check "--help /p: the switch ends it with 1, silently" "1:" "$?:$(cat "$WORK/out")"
for args in "--helpme" "-help" "--HELP" "-v" "help"; do
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 5 "$SKYVEX" $args >/dev/null 2>&1
  check "[$args] is ignored: it looks for a display" 2 "$?"
done

# No display: one line naming the cause, no other library's lines before it.
nodisplay() {  # nodisplay DESCRIPTION EXPECTED-LINE ENV...
  local what=$1 want=$2
  shift 2
  env "$@" timeout 10 "$SKYVEX" >"$WORK/out" 2>"$WORK/err"
  check "$what: exit code" 2 "$?"
  check "$what: standard error" "$want" "$(cat "$WORK/err")"
}
nodisplay "an X display with no server" \
  "skyvex: cannot open the X display :$free; run it in an X or Wayland session" -u WAYLAND_DISPLAY DISPLAY=:$free
nodisplay "an empty DISPLAY" \
  "skyvex: DISPLAY is set but empty; run it in an X or Wayland session" -u WAYLAND_DISPLAY DISPLAY=
nodisplay "a Wayland display without XDG_RUNTIME_DIR" \
  "skyvex: cannot reach the Wayland display wayland-skyvex-none (XDG_RUNTIME_DIR is not set); run it in an X or Wayland session" \
  -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-skyvex-none
nodisplay "a Wayland display that is not there" \
  "skyvex: cannot reach the Wayland display wayland-skyvex-none (No such file or directory); run it in an X or Wayland session" \
  -u DISPLAY XDG_RUNTIME_DIR="$WORK" WAYLAND_DISPLAY=wayland-skyvex-none
nodisplay "neither display there" \
  "skyvex: cannot reach the Wayland display wayland-skyvex-none (XDG_RUNTIME_DIR is not set); cannot open the X display :$free; run it in an X or Wayland session" \
  -u XDG_RUNTIME_DIR DISPLAY=:$free WAYLAND_DISPLAY=wayland-skyvex-none

# The runner without options would run for ever: its usage, exit code 2.
timeout 5 "$RUN" >"$WORK/out" 2>"$WORK/err"
check "the runner without options: exit code" 2 "$?"
check "the runner without options: nothing on standard output" "" "$(cat "$WORK/out")"
check "the runner without options: its usage on standard error" "usage: skyvex-run [options]" "$(head -1 "$WORK/err")"

finish
