#!/usr/bin/env bash
# Checks the Debian package in the folder $1 without installing it: its
# control fields and file list, the modes and owners it ships, lintian
# (pedantic), the desktop entries, each program's --help, and the maintainer
# scripts run in a private mount namespace whose /etc, /opt and /var/opt are
# copies in a temporary folder (first install, a member of velmora against
# the programs, reinstall, an upgrade from the layout of 1.0.0, purge; then
# dpkg itself installs, reinstalls, removes and purges the package there).
# Throughout, a member of velmora plants links, pipes and hard links at every
# name the scripts touch; a file and a folder only root may read must come
# out as they were.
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

# What a member of velmora (nobody, given the group) and a user outside it do.
as_member() { setpriv --reuid=65534 --regid=65534 --groups="$(getent group velmora | cut -d: -f3)" "$@"; }
as_stranger() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

# The names the maintainer scripts touch in the data folder and in the
# program folder of 1.0.0 besides DB.MDB and config.ini, one in another
# letter case.
beside_names=(DB.MDB-wal DB.MDB-shm icon.ico logo.jpg Logo.JPG feedback.html)

# A file and a folder only root may read ($root/secret, $root/secret-folder):
# a link planted by a member points at them.
make_secret() {
  printf 'root only\n' >"$root/secret"
  chmod 600 "$root/secret"
  mkdir -m 700 "$root/secret-folder"
  printf 'root only\n' >"$root/secret-folder/file"
}
secret_state() {
  stat -c '%n %a %U:%G' "$root/secret" "$root/secret-folder" "$root/secret-folder/file"
  cat "$root/secret" "$root/secret-folder/file"
  ls -A "$root/secret-folder"
}
# Plants KIND (symlink, fifo, hardlink) in FOLDER at each NAME, as a member
# would (a hard link to a file of root's, which fs.protected_hardlinks
# forbids a member, is planted by root).
plant() {
  local kind=$1 folder=$2 name; shift 2
  for name in "$@"; do
    case $kind in
      symlink) as_member ln -s "$root/secret" "$folder/$name" ;;
      fifo) as_member mkfifo -m 660 "$folder/$name" ;;
      # Through the temporary root: no hard link crosses a mount.
      hardlink) ln "$root/secret" "$root/$(sed 's|^/opt|pkg/opt|; s|^/var/opt|varopt|' <<<"$folder")/$name" ;;
    esac
  done
}
# The links and pipes in a folder, with their targets, modes and owners.
plants_in() { find -P "$1" -maxdepth 1 \( -type l -o -type p \) -printf '%f %y %l %m %u:%g\n' | sort; }
# Regular files of their own holding the secret (a copy made through a link).
copies_of_secret() { find -P "$@" -type f -links 1 -exec grep -lxF 'root only' {} + 2>/dev/null || true; }
# A maintainer script, which must never wait on a pipe.
script() { timeout 60 sh "$root/DEBIAN/$1" "${@:2}"; }
# After one run of the scripts over planted names: the secret as it was,
# the planted names as they were, no copy of the secret.
check_secret() {
  local when=$1 before=$2 plants_before=$3 plants_after=$4
  [ "$(secret_state)" = "$before" ] && pass "$when: the root file keeps its owner, mode and content" \
    || fail "$when: the root file is now: $(secret_state)"
  [ "$plants_after" = "$plants_before" ] && pass "$when: the planted names are left as they are" \
    || fail "$when: planted names before: $plants_before; after: $plants_after"
  local copies
  copies=$(copies_of_secret "$data")
  [ -z "$copies" ] && pass "$when: no copy of the root file" || fail "$when: the root file was copied to $copies"
}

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
        velmora-calendar) printf '%s\n' '[FOLDER] list' '--program NN|none' 'remove DATE' ;;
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

  # A member of velmora uses the data, never the programs.
  check "a member may write the data folder" as_member touch "$data/probe"
  rm -f "$data/probe"
  ! as_member mv "$programs/velmora-hostsim" "$programs/renamed" 2>/dev/null \
    && [ -x "$programs/velmora-hostsim" ] && pass "a member cannot rename a program" || fail "a member renamed a program"
  local program
  program=$(sha256sum "$programs/velmora")
  ! as_member cp /bin/true "$programs/velmora" 2>/dev/null \
    && [ "$(sha256sum "$programs/velmora")" = "$program" ] && pass "a member cannot replace a program" \
    || fail "a member replaced a program"
  ! as_member touch "$programs/new-program" 2>/dev/null && pass "a member cannot add a program" \
    || fail "a member added a file to $programs"
  ! as_stranger ls "$data" >/dev/null 2>&1 && pass "others cannot read the data folder" \
    || fail "a user outside velmora reads $data"

  # The console starts at login for members only; the launcher runs the
  # console kept running (here a stand-in that says how it was started).
  local exec real_console=$root/console-program
  exec=$(sed -n 's/^Exec=//p' "$root/pkg/etc/xdg/autostart/velmora.desktop" 2>/dev/null || true)
  cp -p "$programs/velmora" "$real_console"
  printf '#!/bin/sh\necho "console $*"\n' >"$programs/velmora"
  out=$(as_member sh -c "$exec" 2>&1) || out="exit $?: $out"
  [ "$out" = "console --keep-running" ] && pass "at login a member gets the console, kept running" \
    || fail "autostart '$exec' for a member: $out"
  out=$(as_stranger sh -c "$exec" 2>&1) || out="exit $?: $out"
  [ -z "$out" ] && pass "at login a user outside velmora gets nothing, quietly" \
    || fail "autostart '$exec' for a user outside velmora: $out"
  cp -p "$real_console" "$programs/velmora"

  local before
  before=$(sha256sum "$data/DB.MDB" "$data/config.ini")
  sh "$root/DEBIAN/postinst" configure 1.1.0 >/dev/null
  [ "$(sha256sum "$data/DB.MDB" "$data/config.ini")" = "$before" ] && pass "reinstall leaves the data" \
    || fail "reinstall changed the data"
  [ "$(grep -c '^velmora:' /etc/group)" = 1 ] && pass "group made once" || fail "group made twice"

  # A member plants links, pipes or hard links at every name a reinstall
  # touches: first beside the data, then in place of all of it.
  make_secret
  local secret kind plants names
  secret=$(secret_state)
  mkdir "$root/kept"
  for kind in symlink fifo hardlink; do
    for names in beside all; do
      if [ "$names" = all ]; then mv "$data/DB.MDB" "$data/config.ini" "$root/kept/"; fi
      plant "$kind" "$data" "${beside_names[@]}"
      if [ "$names" = all ]; then plant "$kind" "$data" DB.MDB config.ini; fi
      plants=$(plants_in "$data")
      out=$(script postinst configure 1.1.0 2>&1) || fail "reinstall over a planted $kind: $out"
      check_secret "reinstall over a planted $kind ($names)" "$secret" "$plants" "$(plants_in "$data")"
      if [ "$names" = all ]; then
        [[ "$out" == *"left $data/DB.MDB as it is"* && "$out" != *"made a new database"* ]] \
          && pass "a planted $kind in place of DB.MDB is named and left, and no database made over it" \
          || fail "reinstall with a $kind at DB.MDB said: $out"
        rm -f "$data/DB.MDB" "$data/config.ini"
        mv "$root/kept/DB.MDB" "$root/kept/config.ini" "$data/"
      fi
      (cd "$data" && rm -f -- "${beside_names[@]}")
    done
  done
  [ "$(sha256sum "$data/DB.MDB" "$data/config.ini")" = "$before" ] && pass "the data came through the plants unchanged" \
    || fail "the data changed"

  # A database named in another letter case is the same database.
  mv "$data/DB.MDB" "$data/db.mdb"
  sh "$root/DEBIAN/postinst" configure 1.1.0 >/dev/null
  [ ! -e "$data/DB.MDB" ] && pass "db.mdb counts as the database" || fail "a second database was made beside db.mdb"

  # An upgrade from 1.0.0, which kept the data beside the programs in a
  # folder of the group.
  old_layout() {
    "$programs/velmora-mkdb" "$programs" >/dev/null
    printf '[About]\nProductName=某中学广播\n' >"$programs/config.ini"
    printf 'logo' >"$programs/logo.jpg"
    chgrp velmora "$programs" "$programs/DB.MDB" "$programs/config.ini"
    chmod 2775 "$programs"
  }
  rm -rf "${data:?}"/*
  rmdir "$data"
  old_layout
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

  # The same upgrade, with names planted in the program folder of 1.0.0
  # (the group could write it) and in a data folder already there, among
  # them the name of the copy's folder for the next minute.
  rm -rf "${data:?}"/*
  old_layout
  before=$(cd "$programs" && sha256sum DB.MDB config.ini)
  plant symlink "$programs" icon.ico
  plant fifo "$programs" DB.MDB-shm
  plant hardlink "$programs" DB.MDB-wal
  plant symlink "$data" logo.jpg icon.ico
  local second
  for second in $(seq 0 60); do
    as_member ln -s "$root/secret-folder" "$data/moved-from-opt-velmora-$(date -d "+$second seconds" +%Y%m%d-%H%M%S)"
  done
  plants=$(plants_in "$data"; plants_in "$programs")
  out=$(script postinst configure 1.0.0 2>&1) || fail "upgrade over planted names: $out"
  check_secret "upgrade over planted names" "$secret" "$plants" "$(plants_in "$data"; plants_in "$programs")"
  [ "$(cd "$data" && sha256sum DB.MDB config.ini)" = "$before" ] \
    && pass "upgrade over planted names moved the database and config.ini" || fail "after the upgrade: $(ls -l "$data")"
  copy=$(find -P "$data" -maxdepth 1 -type d -name 'moved-from-opt-velmora-*' | head -n 1)
  [ -n "$copy" ] && [ "$(cd "$copy" && ls -A | sort)" = "$(printf '%s\n' DB.MDB config.ini logo.jpg)" ] \
    && [ "$(cd "$copy" && sha256sum DB.MDB config.ini)" = "$before" ] && [[ "$out" == *"$copy"* ]] \
    && pass "upgrade over planted names kept a copy of the regular files only, in a folder of its own" \
    || fail "copy folder '$copy': $(ls -la "$copy" 2>&1); postinst said: $out"
  [ "$(mode_of "$copy")" = "2750 root:velmora" ] && [ "$(mode_of "$copy/DB.MDB")" = "640 root:velmora" ] \
    && pass "the copy is the group's to read only" || fail "copy: $(ls -la "$copy")"
  [[ "$out" == *"left $programs/icon.ico as it is"* && "$out" == *"left $programs/DB.MDB-shm as it is"* ]] \
    && pass "upgrade names what it left" || fail "postinst said: $out"

  # Remove and purge over the planted names.
  plants=$(plants_in "$data")
  out=$(script postrm remove 2>&1) || fail "remove: $out"
  check_secret "remove over planted names" "$secret" "$plants" "$(plants_in "$data")"

  local purge
  purge=$(script postrm purge 2>&1) || fail "purge: $purge"
  check_secret "purge over planted names" "$secret" "$plants" "$(plants_in "$data")"
  [ -f "$data/DB.MDB" ] && [[ "$purge" == *"$data/DB.MDB (the database)"* && "$purge" == *"$data/config.ini"* \
    && "$purge" == *"$copy"* && "$purge" == *"group velmora was kept"* ]] \
    && pass "purge keeps the database, config.ini, the copy and the group, and names them" \
    || fail "purge said: $purge"
  [[ "$purge" != *"$data/icon.ico"* && "$(grep -c 'a copy of the data' <<<"$purge")" = 1 ]] \
    && pass "purge names none of the planted names" || fail "purge said: $purge"
  return "$failures"
}

# dpkg itself, in a temporary root whose /opt holds another vendor's folder
# (as a site's may): an install over the data folder an earlier purge kept,
# where a member planted links and a pipe at every name, a reinstall, a
# removal and a purge. dpkg says nothing of /opt, and the root file comes
# out as it was.
inside_dpkg() {
  local root=$1 deb=$2
  local inst=$root/inst programs=/opt/velmora data=/var/opt/velmora
  mount --bind "$root/etc" /etc
  mount --bind "$inst/opt" /opt
  mount --bind "$root/varopt" /var/opt
  run_dpkg() { timeout 300 dpkg --root="$inst" --force-script-chrootless --force-depends "$@" 2>&1; }
  local secret plants out
  secret=$(secret_state)

  rm -rf "${data:?}"/*
  plant symlink "$data" DB.MDB config.ini DB.MDB-wal icon.ico logo.jpg Logo.JPG feedback.html
  plant fifo "$data" DB.MDB-shm
  plants=$(plants_in "$data")
  out=$(run_dpkg -i "$deb") || fail "dpkg -i over planted names: $out"
  check_secret "dpkg -i over planted names" "$secret" "$plants" "$(plants_in "$data")"
  [[ "$out" == *"left $data/DB.MDB as it is"* ]] && pass "dpkg -i over planted names names what it left" \
    || fail "dpkg -i said: $out"
  [ -f "$inst/etc/xdg/autostart/velmora.desktop" ] && run_dpkg -s velmora | grep -q '^ /etc/xdg/autostart/velmora.desktop ' \
    && pass "the autostart entry is installed, as a conffile" || fail "autostart entry: $(run_dpkg -s velmora)"

  as_member rm "$data/DB.MDB" "$data/config.ini"
  plants=$(plants_in "$data")
  out=$(run_dpkg -i "$deb") || fail "dpkg -i again: $out"
  check_secret "reinstall by dpkg" "$secret" "$plants" "$(plants_in "$data")"
  [ "$(mode_of "$data/DB.MDB")" = "660 root:velmora" ] && [ "$(mode_of "$data/config.ini")" = "660 root:velmora" ] \
    && pass "reinstall by dpkg made the database and config.ini beside the planted names" \
    || fail "dpkg -i said: $out; $(ls -l "$data")"

  out=$(run_dpkg -r velmora) || fail "dpkg -r: $out"
  check_secret "dpkg -r" "$secret" "$plants" "$(plants_in "$data")"
  [[ "$out" != *warning* ]] && [ -e /opt/other-vendor/program ] && [ ! -e /opt/velmora ] \
    && pass "dpkg -r removes the program folder and warns of nothing" || fail "dpkg -r said: $out; /opt: $(ls -A /opt)"
  out=$(run_dpkg -P velmora) || fail "dpkg -P: $out"
  check_secret "dpkg -P" "$secret" "$plants" "$(plants_in "$data")"
  [[ "$out" != *warning* && "$out" == *"$data/DB.MDB (the database)"* ]] && [ -f "$data/DB.MDB" ] \
    && pass "dpkg -P keeps the data, names it and warns of nothing" || fail "dpkg -P said: $out"
  return "$failures"
}

if [ "${1:-}" = "--inside" ]; then
  inside "$2" && exit 0
  exit 1
fi
if [ "${1:-}" = "--inside-dpkg" ]; then
  inside_dpkg "$2" "$3" && exit 0
  exit 1
fi

deb=$(ls "$1"/velmora_*_amd64.deb 2>/dev/null | head -n 1 || true)
[ -n "$deb" ] || { echo "no package in $1: run scripts/build-deb.sh"; exit 77; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora ] && pass "package name" || fail "Package is $(field Package)"
[ "$(field Architecture)" = amd64 ] && pass "architecture" || fail "Architecture is $(field Architecture)"
[[ "$(basename "$deb")" == "velmora_$(field Version)_amd64.deb" ]] && pass "file name" || fail "file name $(basename "$deb")"
# Each line of the long description starts with one space, no more.
[ -z "$(field Description | grep '^  ')" ] && pass "description lines start with one space" \
  || fail "description: $(field Description)"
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
# dpkg would try to remove a shipped /opt on every removal, and warn.
grep -qxF ./opt/ <<<"$files" && fail "the package ships /opt itself" || pass "/opt itself is not shipped"
grep -qE "^-rwxr-xr-x root/root .* \./opt/velmora/velmora-autostart\$" <<<"$listing" \
  && grep -qxF ./etc/xdg/autostart/velmora.desktop <<<"$files" \
  && [ "$(dpkg-deb -I "$deb" conffiles)" = /etc/xdg/autostart/velmora.desktop ] \
  && pass "ships the autostart entry, a conffile, and its launcher" \
  || fail "autostart: $(grep -e autostart <<<"$listing"); conffiles: $(dpkg-deb -I "$deb" conffiles 2>&1)"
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

# The menu entries and the autostart entry: valid; the console's starts it
# kept running, the autostart entry through the launcher (which checks the
# group, see below) and only while the launcher is there (after a removal
# the conffile stays behind).
for entry in "$root"/pkg/usr/share/applications/*.desktop "$root/pkg/etc/xdg/autostart/velmora.desktop"; do
  out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] && pass "${entry#"$root/pkg"} is valid" \
    || fail "desktop-file-validate $entry: $out"
done
desktop_key() { sed -n "s/^$2=//p" "$root/pkg/$1"; }
[ "$(desktop_key usr/share/applications/velmora.desktop Exec)" = "/opt/velmora/velmora --keep-running" ] \
  && pass "the menu entry starts the console kept running" \
  || fail "menu entry Exec=$(desktop_key usr/share/applications/velmora.desktop Exec)"
[ "$(desktop_key etc/xdg/autostart/velmora.desktop Exec)" = /opt/velmora/velmora-autostart ] \
  && [ "$(desktop_key etc/xdg/autostart/velmora.desktop TryExec)" = /opt/velmora/velmora-autostart ] \
  && pass "the autostart entry runs the launcher" \
  || fail "autostart entry: $(cat "$root/pkg/etc/xdg/autostart/velmora.desktop")"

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
mkdir -p "$root/inst/var/lib/dpkg/info" "$root/inst/var/lib/dpkg/updates" "$root/inst/opt/other-vendor"
touch "$root/inst/var/lib/dpkg/status" "$root/inst/opt/other-vendor/program"
if unshare --mount --propagation private "$0" --inside-dpkg "$root" "$(realpath "$deb")"; then
  :
else
  failures=$((failures + 1))
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
