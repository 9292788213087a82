#!/usr/bin/env bash
# scripts/tsan.sh: builds the code that crosses threads with ThreadSanitizer
# in build-tsan/ and runs its tests: the host link (the stop worker's and the
# main thread's sends, line pacing), the main thread's steps for workers, the
# schedule runner's start and stop workers, the alarm path serving the line
# during waits, and the player engine's event drain. Prints the number of
# ThreadSanitizer reports per test program and in all; fails on any report
# or failed test.
# Suppressions (tests/tsan.supp) cover Qt and libmpv internals only.
# --run-only: do not build.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build-tsan
programs=(test_hostlink test_mainthread test_runner test_alarm test_player_engine)
if [ "${1:-}" != "--run-only" ]; then
  ./scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_TSAN=ON >/dev/null || exit 1
  cmake --build "$build" --target "${programs[@]}" velmora-hostsim || exit 1
fi
export QT_QPA_PLATFORM=offscreen VELMORA_AUDIO_OUTPUT=null
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=0 second_deadlock_stack=1 exitcode=0"
# The pacing test measures real 500 ms gaps between commands as the
# simulator receives them; ThreadSanitizer's slowdown makes that a test of
# the machine's load, and the regular suite runs it.
filter=-EndToEnd.TheSimulatorFlagsCommandsSentFasterThanTheHostsPace
total=0
failed=0
for p in "${programs[@]}"; do
  log=$build/tsan-$p.log
  "$build/bin/$p" --gtest_filter="$filter" >"$log" 2>&1
  rc=$?
  n=$(grep -c '^WARNING: ThreadSanitizer:' "$log")
  total=$((total + n))
  [ $rc -eq 0 ] || failed=1
  printf '%-20s %3d report(s), tests %s (log: %s)\n' "$p" "$n" "$([ $rc -eq 0 ] && echo passed || echo FAILED)" "$log"
done
echo "ThreadSanitizer reports: $total"
[ $total -eq 0 ] && [ $failed -eq 0 ]
