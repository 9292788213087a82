#!/usr/bin/env bash
# Checks the Debian package in the folder $1 without installing it: its
# control fields and file list, the modes and owners it ships, lintian
# (pedantic), each program's --help, and the maintainer scripts run in a
# private mount namespace whose /etc, /opt and /var/opt are copies in a
# temporary folder (first install, a member of velmora against the programs,
# reinstall, an upgrade from the layout of 1.0.0, purge).
# Exits 77 (skipped) when no package was built.
set -euo pipefail

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
mode_of() { stat -c '%a %U:%G' "$1"; }

# The maintainer scripts, as root would run them on a site's PC: inside the
# namespace /etc, /opt and /var/opt are the temporary root's.
inside() {
  local root=$1
  mount --bind "$root/etc" /etc
  mount --bind "$root/pkg/opt" /opt
  mount --bind "$root/varopt" /var/opt
  local programs=/opt/velmora data=/var/opt/velmora out gid

  # Each program explains itself, without a display; installed, the console
  # and Ostrel find their data in the data folder.
  local p help missing w
  for p in velmora web ostrel velmora-mkdb velmora-hostsim velmora-calendar; do
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$programs/$p" --help 2>&1) || help="exit $?: $help"
    missing=""
    while read -r w; do [[ "$help" == *"$w"* ]] || missing="$missing '$w'"; done < <(
      case $p in
        velmora) printf '%s\n' VELMORA_COM1 '[SerialPorts]' 'Data folder: /var/opt/velmora/' ;;
        ostrel) printf '%s\n' 'DB.MDB in /var/opt/velmora/' ;;
        web) printf '%s\n' FeedBack 'config.ini: in /var/opt/velmora/' ;;
        velmora-mkdb) printf '%s\n' '--port N' --demo --config-only FOLDER ;;
        velmora-hostsim) printf '%s\n' '--link PATH' 'alarm NNN' ;;
        velmora-calendar) printf '%s\n' 'FOLDER list' '--program NN|none' 'remove DATE' ;;
      esac)
    [ -z "$missing" ] && pass "$p --help explains itself" || fail "$p --help lacks$missing: $help"
  done

  out=$(sh "$root/DEBIAN/postinst" configure)
  gid=$(getent group velmora | cut -d: -f3)
  [ -n "$gid" ] && pass "group velmora made" || fail "no group velmora"
  [ "$(mode_of "$programs")" = "755 root:root" ] && pass "program folder 0755 root:root" \
    || fail "program folder is $(mode_of "$programs")"
  local bad
  bad=$(find "$programs" \( ! -user root -o ! -group root -o -perm /022 \) -printf '%p %m %u:%g\n')
  [ -z "$bad" ] && pass "every program root's and writable by root only" || fail "writable by others: $bad"
  [ "$(mode_of "$data")" = "2770 root:velmora" ] && pass "data folder 2770 root:velmora" \
    || fail "data folder is $(mode_of "$data")"
  [ "$(mode_of "$data/DB.MDB")" = "660 root:velmora" ] && pass "first install made DB.MDB for the group" \
    || fail "database: $(ls -l "$data" 2>&1)"
  head -c 16 "$data/DB.MDB" | grep -q 'SQLite format' && fail "database is not encrypted" || pass "database is encrypted"
  [ "$(mode_of "$data/config.ini")" = "660 root:velmora" ] && pass "first install wrote config.ini for the group" \
    || fail "config.ini: $(ls -l "$data" 2>&1)"
  grep -qx '\[SerialPorts\]' "$data/config.ini" && grep -q '^; COM1=/dev/serial/by-id/' "$data/config.ini" \
    && pass "config.ini has [SerialPorts], commented" || fail "config.ini: $(cat "$data/config.ini")"
  [[ "$out" == *"$data/DB.MDB"* ]] && pass "says where the database is" || fail "postinst said: $out"
  [ -z "$(ls -A "$programs" | grep -ix -e db.mdb -e config.ini)" ] && pass "no data in the program folder" \
    || fail "data in $programs: $(ls "$programs")"

  # A member of velmora (nobody, given the group) uses the data, never the programs.
  local member=(setpriv --reuid=65534 --regid=65534 --groups="$gid")
  local stranger=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  check "a member may write the data folder" "${member[@]}" touch "$data/probe"
  rm -f "$data/probe"
  ! "${member[@]}" mv "$programs/velmora-hostsim" "$programs/renamed" 2>/dev/null \
    && [ -x "$programs/velmora-hostsim" ] && pass "a member cannot rename a program" || fail "a member renamed a program"
  local program
  program=$(sha256sum "$programs/velmora")
  ! "${member[@]}" cp /bin/true "$programs/velmora" 2>/dev/null \
    && [ "$(sha256sum "$programs/velmora")" = "$program" ] && pass "a member cannot replace a program" \
    || fail "a member replaced a program"
  ! "${member[@]}" touch "$programs/new-program" 2>/dev/null && pass "a member cannot add a program" \
    || fail "a member added a file to $programs"
  ! "${stranger[@]}" ls "$data" >/dev/null 2>&1 && pass "others cannot read the data folder" \
    || fail "a user outside velmora reads $data"

  local before
  before=$(sha256sum "$data/DB.MDB" "$data/config.ini")
  sh "$root/DEBIAN/postinst" configure 1.1.0 >/dev/null
  [ "$(sha256sum "$data/DB.MDB" "$data/config.ini")" = "$before" ] && pass "reinstall leaves the data" \
    || fail "reinstall changed the data"
  [ "$(grep -c '^velmora:' /etc/group)" = 1 ] && pass "group made once" || fail "group made twice"

  # A database named in another letter case is the same database.
  mv "$data/DB.MDB" "$data/db.mdb"
  sh "$root/DEBIAN/postinst" configure 1.1.0 >/dev/null
  [ ! -e "$data/DB.MDB" ] && pass "db.mdb counts as the database" || fail "a second database was made beside db.mdb"

  # An upgrade from 1.0.0, which kept the data beside the programs in a
  # folder of the group.
  rm -rf "${data:?}"/*
  rmdir "$data"
  "$programs/velmora-mkdb" "$programs" >/dev/null
  printf '[About]\nProductName=某中学广播\n' >"$programs/config.ini"
  printf 'logo' >"$programs/logo.jpg"
  chgrp velmora "$programs" "$programs/DB.MDB" "$programs/config.ini"
  chmod 2775 "$programs"
  before=$(cd "$programs" && sha256sum DB.MDB config.ini logo.jpg)
  # Not while a console has the database open (and holds its lock).
  exec 9<"$programs/DB.MDB"
  flock -x 9
  if out=$(sh "$root/DEBIAN/postinst" configure 1.0.0 2>&1); then
    fail "the upgrade went on while the database was open"
  else
    [[ "$out" == *"close every console"* ]] && [ -f "$programs/DB.MDB" ] \
      && pass "an open database is not moved, and the upgrade says why" || fail "postinst said: $out"
  fi
  exec 9<&-
  out=$(sh "$root/DEBIAN/postinst" configure 1.0.0)
  [ "$(cd "$data" && sha256sum DB.MDB config.ini logo.jpg)" = "$before" ] \
    && pass "upgrade moved the database, config.ini and logo.jpg into the data folder" \
    || fail "data folder after the upgrade: $(ls -l "$data")"
  [ -z "$(ls -A "$programs" | grep -ix -e db.mdb -e config.ini -e logo.jpg)" ] \
    && pass "upgrade left no data in the program folder" || fail "left in $programs: $(ls "$programs")"
  local copy
  copy=$(ls -d "$data"/moved-from-opt-velmora-* 2>/dev/null | head -n 1 || true)
  [ -n "$copy" ] && [ "$(cd "$copy" && sha256sum DB.MDB config.ini logo.jpg)" = "$before" ] \
    && pass "upgrade kept a copy" || fail "no copy kept: $(ls -la "$data")"
  [[ "$out" == *"moved the site's data"* && "$out" == *"$copy"* ]] && pass "upgrade says it moved the data" \
    || fail "postinst said: $out"
  [ "$(mode_of "$programs")" = "755 root:root" ] && [ "$(mode_of "$data/DB.MDB")" = "660 root:velmora" ] \
    && pass "upgrade gave the program folder to root and the data to the group" \
    || fail "after the upgrade: $(mode_of "$programs"), $(mode_of "$data/DB.MDB")"
  before=$(cd "$data" && ls -A | sort && sha256sum DB.MDB)
  out=$(sh "$root/DEBIAN/postinst" configure 1.1.0)
  [ "$(cd "$data" && ls -A | sort && sha256sum DB.MDB)" = "$before" ] && [[ "$out" != *moved* ]] \
    && pass "the data is moved once" || fail "a second configure said: $out"

  local purge
  purge=$(sh "$root/DEBIAN/postrm" purge)
  [ -f "$data/DB.MDB" ] && [[ "$purge" == *"$data/DB.MDB"* ]] && pass "purge keeps the database and names it" \
    || fail "purge said: $purge"
  return "$failures"
}

if [ "${1:-}" = "--inside" ]; then
  inside "$2" && exit 0
  exit 1
fi

deb=$(ls "$1"/velmora_*_amd64.deb 2>/dev/null | head -n 1 || true)
[ -n "$deb" ] || { echo "no package in $1: run scripts/build-deb.sh"; exit 77; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora ] && pass "package name" || fail "Package is $(field Package)"
[ "$(field Architecture)" = amd64 ] && pass "architecture" || fail "Architecture is $(field Architecture)"
[[ "$(basename "$deb")" == "velmora_$(field Version)_amd64.deb" ]] && pass "file name" || fail "file name $(basename "$deb")"
depends=$(field Depends)
for dep in libqt6core6 libqt6widgets6 libsqlcipher0 libmpv2 libqt6webenginecore6 libssl3 fonts-noto-cjk \
           qt6-qpa-plugins qt6-translations-l10n libchm1 adduser; do
  [[ "$depends" == *"$dep"* ]] && pass "depends on $dep" || fail "no dependency on $dep in: $depends"
done

listing=$(dpkg-deb -c "$deb")
files=$(awk '{ print $6 }' <<<"$listing")
programs="velmora web ostrel velmora-mkdb velmora-hostsim velmora-calendar"
for f in ./opt/velmora/hlp.chm ./opt/velmora/feedback.html ./opt/velmora/alarm-default.wav \
         ./usr/share/applications/velmora.desktop ./usr/share/applications/velmora-web.desktop \
         ./usr/share/applications/velmora-ostrel.desktop ./usr/share/doc/velmora/copyright \
         ./usr/share/icons/hicolor/scalable/apps/velmora.svg ./usr/share/icons/hicolor/48x48/apps/velmora.png \
         ./usr/share/icons/hicolor/256x256/apps/velmora-ostrel.png ./usr/share/icons/hicolor/16x16/apps/velmora-web.png; do
  grep -qxF "$f" <<<"$files" && pass "ships $f" || fail "missing $f"
done
for p in $programs; do
  grep -qE "^-rwxr-xr-x root/root .* \./opt/velmora/$p\$" <<<"$listing" && pass "ships $p 0755 root:root" \
    || fail "$p: $(grep "/opt/velmora/$p\$" <<<"$listing")"
  grep -qE " \./usr/bin/$p -> /opt/velmora/$p\$" <<<"$listing" && pass "$p on PATH" || fail "no /usr/bin/$p link"
  grep -qxF "./usr/share/man/man1/$p.1.gz" <<<"$files" && pass "man page of $p" || fail "no man page of $p"
done
grep -qE "^-rw-r--r-- root/root .* \./opt/velmora/alarm-default.wav\$" <<<"$listing" \
  && pass "default alarm sound 0644 root:root" || fail "alarm-default.wav: $(grep 'alarm-default.wav$' <<<"$listing")"
grep -qE "^drwxr-xr-x root/root .* \./opt/velmora/\$" <<<"$listing" && pass "program folder 0755 root:root" \
  || fail "program folder: $(grep ' ./opt/velmora/$' <<<"$listing")"
if grep -qi 'db\.mdb' <<<"$files"; then fail "the package ships a database"; else pass "no database in the package"; fi
if grep -q '^\./var/' <<<"$files"; then fail "the package ships the data folder"; else pass "no data folder in the package"; fi

# Pedantic lintian: nothing but the overrides, each with its reason.
lintian_out=$(lintian --allow-root --pedantic --display-info "$deb" 2>&1 || true)
if grep -qE '^[EWIPX]:' <<<"$lintian_out"; then
  fail "lintian --pedantic:"; grep -E '^[EWIPX]:' <<<"$lintian_out"
else
  pass "lintian --pedantic reports nothing"
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# nobody must reach the folders bound over /opt and /var/opt.
chmod 755 "$root"
dpkg-deb -x "$deb" "$root/pkg"
dpkg-deb -e "$deb" "$root/DEBIAN"
mkdir -p "$root/varopt"

# Copied elsewhere, the console keeps its data beside itself.
help=$(env -u DISPLAY "$root/pkg/opt/velmora/velmora" --help 2>&1 || true)
[[ "$help" == *"Data folder: $root/pkg/opt/velmora/"* ]] && pass "a copy elsewhere keeps its data beside itself" \
  || fail "velmora --help, copied: $help"

cp -a /etc "$root/etc"
# The temporary root starts without the group, whatever this machine has.
sed -i '/^velmora:/d' "$root/etc/group" "$root/etc/gshadow" 2>/dev/null || true
if unshare --mount --propagation private "$0" --inside "$root"; then
  :
else
  failures=$((failures + 1))
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
