#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo program folder build/bin
# with a new DB.MDB when there is none, and starts the console there.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF >/dev/null
cmake --build build
bin="$PWD/build/bin"
if ! ls "$bin" | grep -qix 'db.mdb'; then
  "$bin/velmora-mkdb" --demo "$bin"
fi
exec "$bin/velmora"
