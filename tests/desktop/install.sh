# make install and make uninstall in a scratch folder, as a packager runs
# them: DESTDIR=stage PREFIX=/usr. $1 is the source tree.
SRC=$1
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
unset MAKEFLAGS MFLAGS MAKELEVEL DESTDIR
# A build of its own, without the tests: make keeps the cached options.
cmake -S "$SRC" -B "$W/build" -DSKYVEX_TESTS=OFF >/dev/null || { echo "FAIL: configure"; exit 1; }

make -s -C "$SRC" install BUILD="$W/build" PREFIX=/usr DESTDIR="$W/stage" JOBS=4 >"$W/install.log" 2>&1 ||
  { cat "$W/install.log"; echo "FAIL: make install"; exit 1; }
expected="usr/bin/skyvex
usr/share/applications/skyvex.desktop
usr/share/man/man6/skyvex.6"
check "the files installed" "$expected" "$(cd "$W/stage" && find . -type f -o -type l | sed 's|^\./||' | sort)"
[ -x "$W/stage/usr/bin/skyvex" ] || fail "bin/skyvex is executable"
grep -q '/usr/share/skyvex/system/' "$W/stage/usr/share/man/man6/skyvex.6" ||
  fail "the manual page names the installed model folder"

make -s -C "$SRC" uninstall BUILD="$W/build" DESTDIR="$W/stage" >"$W/uninstall.log" 2>&1 ||
  { cat "$W/uninstall.log"; fail "make uninstall"; }
check "files left after uninstall" "" "$(cd "$W/stage" && find . -type f -o -type l)"
[ -e "$W/stage/usr/share/skyvex" ] && fail "uninstall removes share/skyvex"

[ "$fails" -eq 0 ] && { echo "all passed"; exit 0; }
exit 1
