#!/usr/bin/env bash
# scripts/longrun.sh [days]: builds the long run (Release, in build-longrun/)
# and runs it through that many simulated days (default 7): the schedule
# runner, the fire alarm path and the music player on a full program. Prints
# per day the slots started and stopped, the alarms logged and the resident
# memory, then the memory's growth from the end of day 1 and the wall time.
# Fails on any failed check or a growth of 5 MB or more.
set -euo pipefail
cd "$(dirname "$0")/.."
days=${1:-7}
build=build-longrun
./scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target velmora-longrun >/dev/null
export QT_QPA_PLATFORM=offscreen VELMORA_AUDIO_OUTPUT=null
exec "$build/bin/velmora-longrun" "$days"
