#!/usr/bin/env bash
# Builds velmora_VERSION_amd64.deb from a release build in build-deb/, with
# Debian's hardening flags (dpkg-buildflags: fortified functions, stack
# protector, read-only relocations bound at start).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build-deb
# File paths stay as they are (the binaries are stripped anyway), so that
# ccache hits across clones.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF \
  -DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --target velmora web ostrel velmora-mkdb velmora-hostsim velmora-calendar velmora_help velmora_icons \
  velmora_changelog velmora_man velmora_alarmsound
rm -f "$build"/velmora_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/velmora_*_amd64.deb
