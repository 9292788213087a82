#!/usr/bin/env bash
# scripts/fuzz.sh [INPUTS]: builds the libFuzzer targets with clang in
# build-fuzz/ and runs each for INPUTS inputs (default 1000000), starting from
# the seeds in reliability/fuzz/corpus. Prints inputs per second per target,
# and for a crash the reproducer file and the command that replays it.
# --run-only: do not build; exit 77 (skipped) when the targets are missing
# (the ctest smoke run uses this). --build-only: build, run nothing.
# FUZZ_FLAGS adds libFuzzer options (e.g. FUZZ_FLAGS=-max_len=4096); they
# come after a target's own, so they win. FUZZ_TARGETS picks the targets to
# run, by name (e.g. FUZZ_TARGETS=receive or FUZZ_TARGETS="inifile hostsim").
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build-fuzz
run_only=0
build_only=0
if [ "${1:-}" = "--run-only" ]; then run_only=1; shift; fi
if [ "${1:-}" = "--build-only" ]; then build_only=1; shift; fi
inputs=${1:-1000000}
all_targets=(fuzz-inifile fuzz-hostsim fuzz-receive)
targets=()
for t in ${FUZZ_TARGETS:-${all_targets[*]}}; do
  t=fuzz-${t#fuzz-}
  [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "unknown fuzz target: $t (known: ${all_targets[*]})"; exit 2; }
  targets+=("$t")
done
# The receive path's inputs stay short: a frame from the host is a few
# bytes, so 128 hold several frames, chunks and quiet gaps, and every frame
# costs database writes; longer inputs only make each run slower. The
# simulator's inputs hold its longest command whole (a slot frame naming all 128
# zones and power circuits, 918 bytes) and a few more: its cost grows with
# the input, and without a limit inputs grew past 1.5 kB.
declare -A target_flags=([fuzz-receive]=-max_len=128 [fuzz-hostsim]=-max_len=1024)

if [ $run_only -eq 0 ]; then
  ./scripts/install-deps.sh
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF >/dev/null || exit 1
  cmake --build "$build" --target "${targets[@]}" || exit 1
  [ $build_only -eq 1 ] && exit 0
else
  for t in "${targets[@]}"; do
    [ -x "$build/bin/$t" ] || { echo "fuzz targets not built ($build/bin/$t): skipped"; exit 77; }
  done
fi

# Leaks inside Qt's lazily made globals are not ours.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/crashes" "$build/logs"
failed=0
for t in "${targets[@]}"; do
  name=${t#fuzz-}
  # The corpus grows in a scratch copy; the seeds in the tree stay as they are.
  mkdir -p "$work/$name"
  cp "$root/reliability/fuzz/corpus/$name/"* "$work/$name/" 2>/dev/null
  # The log is in build-fuzz/logs, where a long run can be followed; it is
  # kept for a crash.
  log="$build/logs/$name.$$.log"
  start=$(date +%s.%N)
  "$build/bin/$t" -runs="$inputs" -artifact_prefix="$build/crashes/$t-" -print_final_stats=1 \
    ${target_flags[$t]:-} ${FUZZ_FLAGS:-} "$work/$name" >"$log" 2>&1
  rc=$?
  end=$(date +%s.%N)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  runs=${runs:-0}
  rate=$(awk -v n="$runs" -v a="$start" -v b="$end" 'BEGIN { d = b - a; printf "%d", (d > 0 ? n / d : 0) }')
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  if [ $rc -eq 0 ]; then
    printf '%-14s %10d inputs in %7s s, %7d inputs/s, no crash\n' "$t" "$runs" "$secs" "$rate"
    rm -f "$log"
  elif [ $rc -eq 72 ] && grep -q 'libFuzzer: run interrupted' "$log"; then
    # SIGINT to the fuzzer (libFuzzer's exit code 72): stopped by hand.
    printf '%-14s %10d inputs in %7s s, %7d inputs/s, no crash; stopped by hand (SIGINT)\n' "$t" "$runs" "$secs" "$rate"
  else
    failed=1
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    printf '%-14s CRASH after %d inputs (%s s, %d inputs/s)\n' "$t" "$runs" "$secs" "$rate"
    grep -E 'ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error|^ *#[0-9]+ ' "$log" | head -n 25
    if [ -n "$artifact" ]; then
      echo "reproducer: $artifact ($(stat -c %s "$artifact") bytes): $(head -c 256 "$artifact" | od -An -tx1 | tr -s ' \n' ' ')"
      echo "replay:     $build/bin/$t $artifact"
    fi
    echo "log:        $log"
  fi
done
exit $failed
