#!/usr/bin/env bash
# Idle CPU of the console with a running program: starts velmora offscreen
# in a new demo folder (program 01 runs) beside the host simulator, lets it
# settle, and reads the process's CPU time from /proc over SECONDS.
# Usage: bench/idle_cpu.sh [BIN_DIR [SECONDS]]   (default build/bin, 60)
set -euo pipefail
bin=$(realpath "${1:-build/bin}")
secs=${2:-60}
dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
cp "$bin/velmora" "$dir/"
"$bin/velmora-mkdb" --demo "$dir" >/dev/null
tail -f /dev/null | "$bin/velmora-hostsim" --link "$dir/com1" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "$dir/com1" ] && break; sleep 0.1; done
VELMORA_COM1="$dir/com1" QT_QPA_PLATFORM=offscreen VELMORA_AUDIO_OUTPUT=null "$dir/velmora" >/dev/null 2>&1 &
console=$!
pids+=("$console")
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$console/stat"; }
before=$(ticks)
sleep "$secs"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v d=$((after - before)) -v hz="$hz" -v s="$secs" \
  'BEGIN { printf "idle CPU of the console, program running, over %d s: %.2f%% of a core\n", s, 100 * d / hz / s }'
