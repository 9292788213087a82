#!/usr/bin/env bash
# Builds velmora_VERSION_amd64.deb from a release build in build-deb/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build-deb
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target velmora web ostrel velmora-mkdb velmora-hostsim velmora_help velmora_icons velmora_changelog
rm -f "$build"/velmora_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/velmora_*_amd64.deb
