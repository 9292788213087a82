#!/usr/bin/env bash
# scripts/tsan.sh: builds the code that crosses threads with ThreadSanitizer
# in build-tsan/ and runs its tests: the host link (the stop worker's and the
# main thread's sends, line pacing), the main thread's steps for workers, the
# schedule runner's start and stop workers, the alarm path serving the line
# during waits, and the player engine's event drain. Prints the number of
# ThreadSanitizer reports per test program and in all; fails on any report
# or failed test.
# Suppressions (tests/tsan.supp) cover Qt internals only. The libraries not
# built for the checker (Qt, libmpv, ...) have their C library calls left
# unchecked (ignore_noninstrumented_modules); their pthread locks count.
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
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp ignore_noninstrumented_modules=1 halt_on_error=0 second_deadlock_stack=1 exitcode=0"
# Left to the regular suite: the tests that start a child process (the host
# simulator, a private D-Bus daemon, the MP3 encoder). Qt starts children
# with a vfork-style clone that shares the parent's memory; the child's exec
# path then runs in the checker's state of the parent's thread, and from
# there on the checker no longer sees that thread's locks (every later lock
# on it goes unseen, so each hand-off is reported as a race) or takes the
# child's start for a fork of the whole process.
filter=-EndToEnd.*:LogindBus.*:PlayerEngine.PlaysAnMp3AfterAWav
total=0
failed=0
for p in "${programs[@]}"; do
  log=$build/tsan-$p.log
  "$build/bin/$p" --gtest_filter="$filter" >"$log" 2>&1
  rc=$?
  n=$(grep -c '^WARNING: ThreadSanitizer:' "$log")
  total=$((total + n))
  # exitcode=0 keeps reports apart from failures, but also hides a program
  # the checker stopped: only a finished, all-passed run counts.
  ok=0
  if [ $rc -eq 0 ] && grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then ok=1; fi
  [ $ok -eq 1 ] || failed=1
  printf '%-20s %3d report(s), tests %s (log: %s)\n' "$p" "$n" "$([ $ok -eq 1 ] && echo passed || echo FAILED)" "$log"
done
echo "ThreadSanitizer reports: $total"
[ $total -eq 0 ] && [ $failed -eq 0 ]
