#!/usr/bin/env bash
# Checks the Debian package in the folder $1 without installing it: its
# control fields and file list, lintian, and the maintainer scripts run
# against a temporary root (first install makes the database, a second run
# leaves it byte for byte, purge keeps it and says where it is).
# Exits 77 (skipped) when no package was built.
set -euo pipefail
deb=$(ls "$1"/velmora_*_amd64.deb 2>/dev/null | head -n 1 || true)
[ -n "$deb" ] || { echo "no package in $1: run scripts/build-deb.sh"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora ] && pass "package name" || fail "Package is $(field Package)"
[ "$(field Architecture)" = amd64 ] && pass "architecture" || fail "Architecture is $(field Architecture)"
[[ "$(basename "$deb")" == "velmora_$(field Version)_amd64.deb" ]] && pass "file name" || fail "file name $(basename "$deb")"
depends=$(field Depends)
for dep in libqt6core6 libqt6widgets6 libsqlcipher0 libmpv2 libqt6webenginecore6 libssl3 fonts-noto-cjk qt6-qpa-plugins; do
  [[ "$depends" == *"$dep"* ]] && pass "depends on $dep" || fail "no dependency on $dep in: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for f in ./opt/velmora/velmora ./opt/velmora/web ./opt/velmora/ostrel ./opt/velmora/velmora-mkdb \
         ./opt/velmora/velmora-hostsim ./opt/velmora/hlp.chm \
         ./usr/share/applications/velmora.desktop ./usr/share/applications/velmora-web.desktop \
         ./usr/share/applications/velmora-ostrel.desktop ./usr/share/doc/velmora/copyright \
         ./usr/share/icons/hicolor/scalable/apps/velmora.svg ./usr/share/icons/hicolor/48x48/apps/velmora.png \
         ./usr/share/icons/hicolor/256x256/apps/velmora-ostrel.png ./usr/share/icons/hicolor/16x16/apps/velmora-web.png; do
  grep -qxF "$f" <<<"$files" && pass "ships $f" || fail "missing $f"
done
if grep -qi 'db\.mdb' <<<"$files"; then fail "the package ships a database"; else pass "no database in the package"; fi

lintian_out=$(lintian --allow-root "$deb" 2>&1 || true)
if grep -q '^E:' <<<"$lintian_out"; then
  fail "lintian errors:"; grep '^E:' <<<"$lintian_out"
else
  pass "lintian without errors ($(grep -c '^W:' <<<"$lintian_out" || true) warnings)"
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$root/DEBIAN"
mkdir -p "$root/etc"
for f in passwd group shadow gshadow login.defs; do [ -e "/etc/$f" ] && cp "/etc/$f" "$root/etc/$f"; done
# The temporary root starts without the group, whatever this machine has.
sed -i '/^velmora:/d' "$root/etc/group" "$root/etc/gshadow" 2>/dev/null || true

export DPKG_ROOT="$root"
out=$(sh "$root/DEBIAN/postinst" configure)
folder="$root/opt/velmora"
[ -f "$folder/DB.MDB" ] && pass "first install made DB.MDB" || fail "first install made no DB.MDB"
grep -q '^velmora:' "$root/etc/group" && pass "group velmora created" || fail "no group velmora"
gid=$(awk -F: '$1 == "velmora" { print $3 }' "$root/etc/group")
[ "$(stat -c '%g %a' "$folder")" = "$gid 2775" ] && pass "folder writable by the group" \
  || fail "folder is $(stat -c '%g %a' "$folder"), expected $gid 2775"
[ "$(stat -c '%g %a' "$folder/DB.MDB")" = "$gid 660" ] && pass "database writable by the group" \
  || fail "database is $(stat -c '%g %a' "$folder/DB.MDB")"
[[ "$out" == *"$folder/DB.MDB"* ]] && pass "says where the database is" || fail "postinst said: $out"
head -c 16 "$folder/DB.MDB" | grep -q 'SQLite format' && fail "database is not encrypted" || pass "database is encrypted"

before=$(sha256sum "$folder/DB.MDB")
sh "$root/DEBIAN/postinst" configure 1.0.0 >/dev/null
[ "$(sha256sum "$folder/DB.MDB")" = "$before" ] && pass "reinstall leaves the database" || fail "reinstall changed the database"
[ "$(grep -c '^velmora:' "$root/etc/group")" = 1 ] && pass "group made once" || fail "group made twice"

# A database named in another letter case is the same database.
mv "$folder/DB.MDB" "$folder/db.mdb"
sh "$root/DEBIAN/postinst" configure 1.0.0 >/dev/null
[ ! -e "$folder/DB.MDB" ] && pass "db.mdb counts as the database" || fail "a second database was made beside db.mdb"

purge=$(sh "$root/DEBIAN/postrm" purge)
[ -f "$folder/db.mdb" ] && [[ "$purge" == *"$folder/db.mdb"* ]] && pass "purge keeps the database and names it" \
  || fail "purge said: $purge"

echo "$failures failed"
[ "$failures" -eq 0 ]
