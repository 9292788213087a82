#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers, runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
started=$SECONDS
./scripts/install-deps.sh
# Folders include only what the layer table allows (a second, no build).
./scripts/check-layers.sh
# The Debian package, checked by the test package_deb.
./scripts/build-deb.sh
build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON -DVELMORA_SANITIZE=ON >/dev/null
cmake --build "$build"
# The fuzz targets (clang), for the short fuzz run among the tests.
./scripts/fuzz.sh --build-only
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
cd "$build"
set +e
ctest --output-on-failure -j2 --timeout 300 2>&1 | tee ctest.log
rc=${PIPESTATUS[0]}
# ctest's summary line last, also when it went on to list failures.
grep -E '^[0-9]+% tests passed' ctest.log | tail -n 1
elapsed=$((SECONDS - started))
printf './test.sh took %d min %02d s\n' $((elapsed / 60)) $((elapsed % 60))
exit "$rc"
