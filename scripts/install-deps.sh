#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need,
# when any is missing: apt-get update once, then apt-get install -y.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlcipher-dev sqlcipher
  libssl-dev
  libmpv-dev
  qt6-webengine-dev
  libchm-dev
  libical-dev
  fp-utils
  desktop-file-utils
  librsvg2-bin
  lintian
  googletest libgtest-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  fonts-noto-cjk
  qt6-translations-l10n
  xvfb xauth
  libx11-dev libxext-dev libxss-dev
  libxcb1-dev
  sox
  dbus-daemon
  ffmpeg
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
