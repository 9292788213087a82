#!/usr/bin/env bash
# Checks the layers of the source tree and names file:line of every include
# that breaks them:
# - a folder includes only the folders its line of the table below allows
#   (and the table itself has no cycle);
# - a source of velmora_core (the target_sources(velmora_core ...) lists of
#   console/*/CMakeLists.txt) includes no QtGui or QtWidgets header and no
#   header of velmora_console, a core header declares no widget or GUI class,
#   and no velmora_console source implements a core header (its first
#   include, its own header, is a core one).
# tests/, bench/ and reliability/ may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

# Folder: the folders it may include (its own is always allowed). Folders
# of the console are the ones under console/, and main.cpp.
rules='
common:
data:      common
hostlink:  common data
users:     common data hostlink
control:   common data hostlink users
settings:  common data hostlink users
schedule:  common data hostlink users control settings
main.cpp:  common data hostlink users control settings schedule
web:       common
backup:    common data
tools:     common data hostlink users control settings schedule
'

# Single includes allowed against the table for now: file, then the include
# as written.
exceptions='
'

fail() { echo "check-layers: $*" >&2; exit 1; }

# The table has no cycle.
edges=$(echo "$rules" | awk -F: 'NF == 2 { n = split($2, to, " "); for (i = 1; i <= n; i++) print to[i], $1 }')
echo "$edges" | tsort >/dev/null 2>&1 || fail "the table of allowed includes has a cycle"

# Qt headers of the widget and GUI modules, by class name.
qtinclude=$(pkg-config --variable=includedir Qt6Widgets 2>/dev/null || true)
guiheaders=""
for module in QtGui QtWidgets; do
  if [ -d "$qtinclude/$module" ]; then
    guiheaders+=" $(ls "$qtinclude/$module" | grep -E '^Q[A-Za-z0-9]*$' | tr '\n' ' ')"
  fi
done
[ -n "$guiheaders" ] || fail "no Qt6 GUI headers found (run scripts/install-deps.sh)"

sources=$(find console web backup tools -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

# "core PATH" and "console PATH" for every file a target_sources list names.
targets=$(for cmake in console/*/CMakeLists.txt; do
  awk -v dir="$(dirname "$cmake")" '
    /target_sources\(velmora_core/ { mode = "core" }
    /target_sources\(velmora_console/ { mode = "console" }
    /target_sources\(/ && !/velmora_core|velmora_console/ { mode = "" }
    mode != "" { for (i = 1; i <= NF; i++) if ($i ~ /\.(cpp|h)$/) print mode, dir "/" $i }
    /\)/ { mode = "" }
  ' "$cmake"
done)

# Every include of every source: PATH<TAB>LINE<TAB>INCLUDE<TAB>KIND (q or a).
includes=$(echo "$sources" | xargs grep -nH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' |
  sed -E 's/^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]*)[>"].*/\1\t\2\t\4\t\3/' |
  sed -E 's/\t"$/\tq/; s/\t<$/\ta/')

report=$(awk -F'\t' -v rules="$rules" -v exceptions="$exceptions" -v guiheaders="$guiheaders" \
             -v sources="$sources" -v targets="$targets" '
function folder(path,    p, n) {
  if (path == "console/main.cpp") return "main.cpp"
  n = split(path, p, "/")
  if (p[1] == "console") return n > 2 ? p[2] : ""
  return p[1]
}
function normalize(path,    p, n, i, out, k) {
  n = split(path, p, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (p[i] == "." || p[i] == "") continue
    if (p[i] == ".." && k > 0) { k--; continue }
    out[++k] = p[i]
  }
  path = out[1]
  for (i = 2; i <= k; i++) path = path "/" out[i]
  return path
}
# The file a quoted include names: beside the includer first, then under
# the include folders console/ and tools/.
function resolve(from, inc,    dir, c) {
  dir = from; sub(/\/[^\/]*$/, "", dir)
  c = normalize(dir "/" inc); if (c in exists) return c
  c = normalize("console/" inc); if (c in exists) return c
  c = normalize("tools/" inc); if (c in exists) return c
  return ""
}
BEGIN {
  n = split(rules, lines, "\n")
  for (i = 1; i <= n; i++) {
    if (split(lines[i], kv, ":") != 2) continue
    gsub(/ /, "", kv[1]); m = split(kv[2], may, " ")
    ruled[kv[1]] = 1
    for (j = 1; j <= m; j++) allowed[kv[1], may[j]] = 1
  }
  n = split(exceptions, lines, "\n")
  for (i = 1; i <= n; i++) if (split(lines[i], kv, " ") == 2) excepted[kv[1], kv[2]] = 1
  n = split(guiheaders, names, " "); for (i = 1; i <= n; i++) gui[names[i]] = 1
  n = split(sources, names, "\n"); for (i = 1; i <= n; i++) exists[names[i]] = 1
  n = split(targets, lines, "\n")
  for (i = 1; i <= n; i++) if (split(lines[i], kv, " ") == 2) target[kv[2]] = kv[1]
}
{
  file = $1; line = $2; inc = $3; kind = $4
  where = file ":" line ": "
  if (kind == "a") {
    base = inc; sub(/^Qt(Gui|Widgets)\//, "", base)
    if (target[file] == "core" && (base in gui || inc ~ /^Qt(Gui|Widgets)(\/|$)/))
      print where "<" inc "> is a widget or GUI header in velmora_core"
    next
  }
  first = !(file in seen); seen[file] = 1
  to = resolve(file, inc)
  if (to == "") next
  if (first && target[file] == "console" && file ~ /\.cpp$/ && target[to] == "core")
    print where "\"" inc "\" is a header of velmora_core implemented in velmora_console"
  if (target[file] == "core" && target[to] == "console")
    print where "\"" inc "\" is a header of velmora_console included by velmora_core"
  a = folder(file); b = folder(to)
  if (a == b || !(a in ruled)) next
  if (allowed[a, b]) next
  if ((file, inc) in excepted) { used[file, inc] = 1; next }
  print where "\"" inc "\": " a " may not include " b
}
END {
  for (k in excepted) if (!(k in used)) {
    split(k, kv, SUBSEP)
    print "note: the exception " kv[1] " -> " kv[2] " is no longer needed; remove it" > "/dev/stderr"
  }
}
' <<<"$includes")

# A core header names no widget or GUI class, not even declared ahead.
coreheaders=$(echo "$targets" | awk '$1 == "core" && $2 ~ /\.h$/ { print $2 }')
for name in $(echo "$coreheaders" | xargs grep -hoE '^class Q[A-Za-z0-9]*;' | sort -u | sed -E 's/class (Q[A-Za-z0-9]*);/\1/'); do
  case " $guiheaders " in
    *" $name "*) report+=$'\n'$(echo "$coreheaders" | xargs grep -nH -E "^class $name;" |
                   sed -E "s/^([^:]*:[0-9]+):.*/\1: $name is a widget or GUI class declared in velmora_core/") ;;
  esac
done
report=$(echo "$report" | sed '/^$/d')

if [ -n "$report" ]; then
  echo "$report" >&2
  fail "$(echo "$report" | wc -l) line(s) break the layers"
fi
echo "check-layers: ok"
