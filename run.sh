#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo program folder build/bin
# with a new DB.MDB when there is none, and starts the console there beside
# the host simulator. The simulator runs in this terminal (type "alarm 005",
# "state", "programs" or "quit"); the console's COM1 is the simulator's line,
# and the console ends when the simulator quits.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF >/dev/null
cmake --build build
bin="$PWD/build/bin"
if ! ls "$bin" | grep -qix 'db.mdb'; then
  "$bin/velmora-mkdb" --demo "$bin"
fi

link="$PWD/build/hostsim-com1"
log="$PWD/build/velmora.log"
# A link left by an earlier run points at a line that is gone.
if [ -L "$link" ]; then rm -f "$link"; fi
(
  for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done
  VELMORA_COM1="$link" exec "$bin/velmora"
) >"$log" 2>&1 &
console=$!
trap 'kill "$console" 2>/dev/null || true' EXIT
echo "# console output goes to $log"
"$bin/velmora-hostsim" --link "$link"
