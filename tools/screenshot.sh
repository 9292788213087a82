#!/usr/bin/env bash
# Takes docs/main-window.png: the console on a demo folder under Xvfb.
# Run by hand after ./run.sh has built once; needs imagemagick for import.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v import >/dev/null || { apt-get install -y -qq imagemagick >/dev/null; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp build/bin/velmora "$folder/"
build/bin/velmora-mkdb --demo "$folder" >/dev/null
export VELMORA_AUDIO_OUTPUT=null
xvfb-run -a -s "-screen 0 1024x700x24" bash -c "
  '$folder/velmora' & pid=\$!
  sleep 6
  import -window root docs/main-window.png
  kill \$pid
"
echo docs/main-window.png
