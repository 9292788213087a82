#!/usr/bin/env bash
# scripts/killpoints.sh [N] [--seed S]: builds the kill-point harness in
# build-test/ (the sanitizer build the tests use) and runs N kill points
# (default 1000) over the console's multi-row operations; prints how many held.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-test
./scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON -DVELMORA_SANITIZE=ON >/dev/null
cmake --build "$build" --target velmora-killpoints >/dev/null
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
n=1000
if [ $# -gt 0 ] && [ "$1" != "--seed" ]; then n=$1; shift; fi
exec "$build/bin/velmora-killpoints" "$n" "$@"
