# The manual page, the launcher and the AppStream metainfo pass their
# linters; the manual page documents every environment variable the
# program reads. $1 the generated skyvex.6, $2 the launcher, $3 the
# source tree, $4 and $5 the generated metainfo without and with a web
# address (screenshots).
MAN=$1 DESKTOP=$2 SRC=$3 METAINFO=$4 METAINFO_WEB=$5
export LC_ALL=C.UTF-8  # a locale every Debian system has: man says nothing about it
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

out=$(mandoc -T lint -W warning "$MAN" 2>&1) || fail "mandoc -T lint: $out"
out=$(groff -ww -man -z "$MAN" 2>&1)
[ -z "$out" ] || fail "groff -ww: $out"
out=$(MANWIDTH=80 man --warnings -l "$MAN" 2>&1 >/dev/null)
[ -z "$out" ] || fail "man -l: $out"
out=$(desktop-file-validate "$DESKTOP" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
for file in "$METAINFO" "$METAINFO_WEB"; do
  out=$(appstreamcli validate --no-net "$file" 2>&1) || fail "appstreamcli validate $(basename "$file"): $out"
  grep -q "<launchable type=\"desktop-id\">$(basename "$DESKTOP")</launchable>" "$file" ||
    fail "$(basename "$file") launches $(basename "$DESKTOP")"
done
grep -q '<image>https://.*/docs/play-chase.png</image>' "$METAINFO_WEB" || fail "the screenshots are those of docs/"
# The launcher is named after the component id; the licence named is the
# one in LICENSE.
id=$(sed -n 's|^ *<id>\(.*\)</id>$|\1|p' "$METAINFO")
[ "$(basename "$DESKTOP")" = "$id.desktop" ] || fail "the launcher $(basename "$DESKTOP") is named after the id $id"
grep -q "<project_license>$(head -1 "$SRC/LICENSE" | sed 's/ License$//')</project_license>" "$METAINFO" ||
  fail "the metainfo's project_license is that of LICENSE ($(head -1 "$SRC/LICENSE"))"

# The ENVIRONMENT section, as rendered, names each variable read in src/.
env=$(MANWIDTH=200 man -l "$MAN" 2>/dev/null | sed -n '/^ENVIRONMENT/,/^[A-Z]/p')
for var in $(grep -rhoE 'getenv\("[A-Z_]+"\)' "$SRC/src" | sed 's/.*("\(.*\)")/\1/' | sort -u); do
  echo "$env" | grep -qw "$var" || fail "the manual page's ENVIRONMENT does not describe $var"
done

[ "$fails" -eq 0 ] && { echo "all passed"; exit 0; }
exit 1
