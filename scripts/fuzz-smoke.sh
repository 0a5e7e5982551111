#!/usr/bin/env bash
# Builds every fuzz target with clang (in build/fuzz) and runs each for a few seconds on
# its seeds, several at once. Fails when a target does not build or finds a fault.
#   FUZZ_SECONDS=60 FUZZ_JOBS=4 bash scripts/fuzz-smoke.sh     # longer runs, fewer at once
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-10}
jobs=${FUZZ_JOBS:-$(nproc)}
targets=()
for f in fuzz/*.cpp; do
  targets+=("$(basename "$f" .cpp)")
done
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DZEFO_FUZZ=ON -DZEFO_BUILD_TESTS=OFF -DZEFO_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_one() {
  local t=$1 seconds=$2 work=$3 limit
  limit=(-max_total_time="$seconds")
  # libFuzzer adds what it finds to its first folder: the seeds are copied, never changed.
  # A fixed seed makes a run repeat itself, so a failure here is the change's, not chance's.
  mkdir -p "$work/$t"
  if [ -d "fuzz/corpus/$t" ]; then
    cp -r "fuzz/corpus/$t/." "$work/$t/"
  fi
  # No input under a megabyte may cost more than 200 MB: the limit makes one that does a
  # finding. The sanitizer's quarantine is kept small, so that memory already freed and
  # held back by the sanitizer does not count as the input's. Its record of where each block
  # was allocated keeps two frames: walked further through Qt's code, built without frame
  # pointers, each run reads other stale frames and the record grows with every input.
  # Memory freed goes back to the system as the runs go on, and leaks are looked for after
  # each input (libFuzzer's own check), not once more at the exit: the check at the exit
  # holds a copy of every block's record, which the limit would count as the last input's.
  if ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=8:thread_local_quarantine_size_kb=256:malloc_context_size=2:allocator_release_to_os_interval_ms=200} \
     LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:leak_check_at_exit=0} QT_QPA_PLATFORM=offscreen \
       "build/fuzz/fuzz/$t" "$work/$t" "${limit[@]}" -timeout=30 -max_len=1000000 \
       -rss_limit_mb=200 -malloc_limit_mb=200 -seed=1 -print_final_stats=1 -artifact_prefix="$work/$t-" >"$work/$t.log" 2>&1; then
    echo "$t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$') runs"
  else
    echo "$t: FAILED"
    tail -n 60 "$work/$t.log"
    return 1
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$work"
