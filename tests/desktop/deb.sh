# The Debian package: make deb builds it, lintian has nothing to say of it,
# apt installs it with its dependencies, the installed game answers and,
# started from /, shows its world with every model found; removing and
# purging it leave no file of it behind. It installs the package on this
# system, so it needs root, and it leaves alone a system where skyvex is
# installed already. $1 is the source tree.
SRC=$1
[ "$(id -u)" = 0 ] || { echo "SKIP: the Debian package test installs the package, which needs root"; exit 77; }
case "$(dpkg-query -W -f='${db:Status-Status}' skyvex 2>/dev/null)" in
  "" | not-installed) ;;
  *) echo "SKIP: a skyvex package is installed here already; the test would replace it (dpkg -P skyvex lets it run)"
     exit 77 ;;
esac
set -- /usr/games/skyvex ""  # lib.sh's $1: the installed program
. "$SRC/tests/e2e/lib.sh"
unset MAKEFLAGS MFLAGS MAKELEVEL DESTDIR XDG_DATA_DIRS
export DEBIAN_FRONTEND=noninteractive
# Waits for another package manager on the machine rather than failing.
APT_LOCK="-o DPkg::Lock::Timeout=120"

# Every file and folder a package could leave: the system's own, beside
# man-db's index, which its trigger rebuilds as it likes.
system_files() {
  find /usr /etc /opt /var/lib /var/cache /var/games -xdev 2>/dev/null | grep -v '^/var/cache/man/' | sort
}

# 1. make deb, in a folder of its own, says where the package is.
make -s -C "$SRC" deb BUILD_DEB="$WORK/deb" JOBS=4 >"$WORK/make.log" 2>&1 ||
  { tail -30 "$WORK/make.log"; echo "FAIL: make deb"; exit 1; }
deb=$(sed -n 's/^The package: //p' "$WORK/make.log")
[ -f "$deb" ] || { tail -5 "$WORK/make.log"; echo "FAIL: make deb names the package it made"; exit 1; }
check "the package is in make deb's folder" "$WORK/deb" "$(dirname "$deb")"
system_files >"$WORK/before"

# 2. lintian, on the package and on the upload: nothing but what debian/
# overrides with its reason.
out=$(lintian --fail-on error,warning "${deb%.deb}.changes" "$deb" 2>&1 | grep -v 'running with root privileges')
check "lintian says nothing" "" "$out"

# 3. What the package holds: the game where Debian keeps games, its models,
# the launcher, metainfo, icons and manual page; no development tool.
expected="usr/games/skyvex
usr/share/applications/org.skyvex.Skyvex.desktop
usr/share/doc/skyvex/changelog.Debian.gz
usr/share/doc/skyvex/copyright
$(for m in enemy1 laser1 laser2 mainship tank; do echo "usr/share/games/skyvex/system/$m.lwo"; done)
usr/share/icons/hicolor/128x128/apps/skyvex.png
usr/share/icons/hicolor/256x256/apps/skyvex.png
usr/share/icons/hicolor/64x64/apps/skyvex.png
usr/share/lintian/overrides/skyvex
usr/share/man/man6/skyvex.6.gz
usr/share/metainfo/org.skyvex.Skyvex.metainfo.xml"
check "the files in the package" "$expected" "$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)"

# 4. Installed by apt, as a player does, with what it depends on.
(cd "$(dirname "$deb")" && apt-get install -y -q $APT_LOCK "./$(basename "$deb")") >"$WORK/apt.log" 2>&1 ||
  { cat "$WORK/apt.log"; echo "FAIL: apt-get install ./$(basename "$deb")"; exit 1; }
purge() { dpkg -P skyvex >/dev/null 2>&1; }
trap 'purge; rm -rf "$WORK"' EXIT
check "the package is installed" installed "$(dpkg-query -W -f='${db:Status-Status}' skyvex)"
version=$(dpkg-deb -f "$deb" Version)
check "/usr/games/skyvex --version" "skyvex ${version%-*}" "$(/usr/games/skyvex --version 2>&1)"
zgrep -q '^\.IR /usr/share/games/skyvex/system/ ,' /usr/share/man/man6/skyvex.6.gz ||
  fail "the manual page names the package's model folder"

# 5. Started from / in a virtual X server: both windows, every model found,
# the world drawn (a hundred pixels or more apart from fog and black).
XVFB_SCREEN=1280x1024
. "$SRC/tests/e2e/xsession.sh"
trap 'purge; end_session' EXIT
cd /
start
sleep 1
timeout 20 import -window "$display" "$WORK/shown.png"
drawn=$(convert "$WORK/shown.png" -fuzz 8% -fill black -opaque '#202040' -fuzz 0 -fill white +opaque black \
  -colorspace Gray -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$drawn" -ge 100 ] 2>/dev/null || fail "the installed program shows its world ($drawn pixels apart from fog)"
kill -TERM $pid
wait_end
check "the installed program ends with 0 on a termination signal" 0 "$rc"
check "every model found from / (standard error)" "" "$(grep 'No model file' "$WORK/err")"
check "every model found from / (console)" "" "$(grep 'No model file' "$WORK/out")"

# 6. Removed, then purged: every file the package put on the system is gone,
# and nothing else came or went, apart from the files of packages apt
# brought in as dependencies (or that were installed meanwhile).
dpkg -r skyvex >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; fail "dpkg -r skyvex"; }
check "no file of the package after dpkg -r" "" \
  "$(printf '%s\n' "$expected" usr/share/games/skyvex | while read -r f; do [ -e "/$f" ] && echo "/$f"; done)"
dpkg -P skyvex >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; fail "dpkg -P skyvex"; }
check "the package is gone after dpkg -P" "" "$(dpkg-query -W -f='${db:Status-Status}' skyvex 2>/dev/null | grep -v not-installed)"
system_files >"$WORK/after"
owned() { while read -r f; do dpkg -S "$f" >/dev/null 2>&1 || echo "$f"; done; }
check "files that came and stayed" "" "$(comm -13 "$WORK/before" "$WORK/after" | owned)"
check "files that went" "" "$(comm -23 "$WORK/before" "$WORK/after")"
finish
