# make install and make uninstall in a scratch folder: staged as a package
# build does (DESTDIR=stage PREFIX=/usr), and into a prefix of its own. The
# installed program, started from / in a virtual X server, must open every
# model from the installed folder. $1 is the source tree.
SRC=$1
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}
for tool in Xvfb xdotool xprop strace; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
W=$(mktemp -d)
export XDG_CONFIG_HOME="$W/config"  # not the developer's settings file
# -noreset: the server would start afresh, refusing clients meanwhile,
# each time its last client leaves.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$W/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill -9 $pid 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$W"' EXIT
for i in $(seq 50); do [ -s "$W/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$W/display")"
unset MAKEFLAGS MFLAGS MAKELEVEL DESTDIR WAYLAND_DISPLAY XDG_DATA_DIRS

# A build of its own, configured as on a machine without GoogleTest: the
# configure works and says in one line that the tests are off. make keeps
# the cached options.
cmake -S "$SRC" -B "$W/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$W/configure.log" 2>&1 ||
  { cat "$W/configure.log"; echo "FAIL: configure without GoogleTest"; exit 1; }
check "configure without GoogleTest: one line says the tests are off" 1 "$(grep -c 'Tests are off' "$W/configure.log")"
install() {  # install PREFIX DESTDIR
  make -s -C "$SRC" install BUILD="$W/build" PREFIX="$1" DESTDIR="$2" JOBS=4 >"$W/install.log" 2>&1 ||
    { cat "$W/install.log"; echo "FAIL: make install PREFIX=$1 DESTDIR=$2"; exit 1; }
}
uninstall() {  # uninstall DESTDIR
  make -s -C "$SRC" uninstall BUILD="$W/build" DESTDIR="$1" >"$W/uninstall.log" 2>&1 ||
    { cat "$W/uninstall.log"; fail "make uninstall DESTDIR=$1"; }
}
files() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | sort); }

# Starts the installed program $1 from /, traced, until its display window
# shows and the world is populated; then ends it. Every model it looked
# for, and where it opened each, go to $W/looked and $W/opened.
run_from_root() {
  (cd / && exec strace -f -qq -e trace=openat -o "$W/trace" "$1") >/dev/null 2>"$W/err" &
  pid=$!
  for i in $(seq 150); do
    timeout 5 xdotool search --name '^Skyvex display$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1
  icon=$(timeout 5 xprop -id "$(timeout 5 xdotool search --name '^Skyvex display$' | head -1)" _NET_WM_ICON | head -1)
  check "$1 shows the installed icon" "_NET_WM_ICON(CARDINAL) = 	Icon (64 x 64):" "$icon"
  pkill -TERM -P $pid  # the program, strace's child
  for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  wait $pid
  check "$1 started from / ends with 0" 0 "$?"
  grep -oE 'openat\(AT_FDCWD, "[^"]*\.lwo"' "$W/trace" | sed 's/.*"\(.*\)"/\1/; s|.*/||' | sort -u >"$W/looked"
  grep -E 'openat\(AT_FDCWD, "[^"]*\.lwo", O_RDONLY[|A-Z_]*\) = [0-9]+$' "$W/trace" | sed 's/.*"\(.*\)".*/\1/' | sort -u >"$W/opened"
}
# Each model looked for was opened from folder $1; the start-up world's
# three are among them (the shots' models load with the first shot).
check_models_from() {  # check_models_from DESCRIPTION FOLDER
  for m in enemy1 mainship tank; do grep -qx "$m.lwo" "$W/looked" || fail "$1: $m.lwo loaded at start"; done
  check "$1" "$(sed "s|^|$2/|" "$W/looked")" "$(cat "$W/opened")"
}

# 1. Staged: the files land below stage/usr.
install /usr "$W/stage"
expected="usr/bin/skyvex
usr/share/applications/org.skyvex.Skyvex.desktop
usr/share/icons/hicolor/128x128/apps/skyvex.png
usr/share/icons/hicolor/256x256/apps/skyvex.png
usr/share/icons/hicolor/64x64/apps/skyvex.png
usr/share/man/man6/skyvex.6
usr/share/metainfo/org.skyvex.Skyvex.metainfo.xml
$(for m in enemy1 laser1 laser2 mainship tank; do echo "usr/share/skyvex/system/$m.lwo"; done)"
check "the files installed" "$expected" "$(files "$W/stage")"
[ -x "$W/stage/usr/bin/skyvex" ] || fail "bin/skyvex is executable"
grep -q '/usr/share/skyvex/system/' "$W/stage/usr/share/man/man6/skyvex.6" ||
  fail "the manual page names the installed model folder"
# Staged, the data sits where XDG_DATA_DIRS must point until the package
# is unpacked at /usr.
XDG_DATA_DIRS="$W/stage/usr/share:/usr/share" run_from_root "$W/stage/usr/bin/skyvex"
check_models_from "staged program from /: each model from the staged folder" "$W/stage/usr/share/skyvex/system"
# The launcher's old name, as an install before its renaming left it, goes too.
touch "$W/stage/usr/share/applications/skyvex.desktop"
uninstall "$W/stage"
check "files left after uninstall" "" "$(files "$W/stage")"
[ -e "$W/stage/usr/share/skyvex" ] && fail "uninstall removes share/skyvex"

# 2. Into a prefix, as make install does by default: the program finds its
# models in the prefix it was built for, with no XDG_DATA_DIRS help.
install "$W/prefix" ""
XDG_DATA_DIRS=/nonexistent run_from_root "$W/prefix/bin/skyvex"
check_models_from "installed program from /: each model from its prefix" "$W/prefix/share/skyvex/system"
uninstall ""
check "files left after uninstall from the prefix" "" "$(files "$W/prefix")"

# 3. With the tests configured, make install still compiles only what it
# installs.
cmake -S "$SRC" -B "$W/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF -DSKYVEX_TESTS=ON >"$W/configure.log" 2>&1 ||
  { cat "$W/configure.log"; fail "configure with the tests"; }
install "$W/prefix" ""
check "make install with the tests on compiles no test" "" "$(find "$W/build/tests" -name '*.o' | head -3)"
uninstall ""
check "files left after the second uninstall" "" "$(files "$W/prefix")"

# 4. make uninstall without a build folder stops and says what to do.
make -s -C "$SRC" uninstall BUILD="$W/no-build" >"$W/uninstall.log" 2>&1 && fail "make uninstall without a build folder fails"
grep -q 'run make install' "$W/uninstall.log" || fail "make uninstall without a build folder says what to do: $(cat "$W/uninstall.log")"

# 5. A data folder given as an absolute path, not one below the data root,
# stops the configure with a line that says what the setting is.
cmake -S "$SRC" -B "$W/bad" -DSKYVEX_DATA_FOLDER=/usr/share/games/skyvex >"$W/configure.log" 2>&1 &&
  fail "configure with an absolute SKYVEX_DATA_FOLDER fails"
grep -q 'SKYVEX_DATA_FOLDER is a folder below CMAKE_INSTALL_DATADIR' "$W/configure.log" ||
  fail "an absolute SKYVEX_DATA_FOLDER is named: $(grep -A3 'CMake Error' "$W/configure.log")"

[ "$fails" -eq 0 ] && { echo "all passed"; exit 0; }
exit 1
