#!/usr/bin/env bash
# Runs every GoogleTest program of build/test/tests once as one process, its tests in a shuffled
# order, several programs at once. ctest runs each test alone; this finds the tests that
# pass only in the order they were written, or only after another test set things up.
# Fails when any program fails; its output and the seed to repeat the order are shown.
#   SEED=1234 bash scripts/test-programs.sh      # one order again (default: a new one each run)
#   TEST_JOBS=2 bash scripts/test-programs.sh    # fewer programs at once
#   PROGRAMS="test_shell test_returns" bash scripts/test-programs.sh   # only these programs
#   FILTER='*Window*.*' bash scripts/test-programs.sh   # only the tests a --gtest_filter takes
#   BUSY=1 bash scripts/test-programs.sh         # one busy loop per core while they run, so a
#                                                # test that waits for a sign of a state rather
#                                                # than the state itself fails here
set -euo pipefail
cd "$(dirname "$0")/../build/test"
jobs=${TEST_JOBS:-$(nproc)}
seed=${SEED:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}

# Every test program the build made (one per folder of tests/, whatever folders there are).
mapfile -t programs < <(find "$PWD/tests" -maxdepth 1 -type f -executable -name 'test_*' | sort)
if [ -n "${PROGRAMS:-}" ]; then
  chosen=()
  for name in $PROGRAMS; do
    if [ ! -x "$PWD/tests/$name" ]; then
      echo "no test program $name in build/test" >&2
      exit 1
    fi
    chosen+=("$PWD/tests/$name")
  done
  programs=("${chosen[@]}")
fi
if [ ${#programs[@]} -eq 0 ]; then
  echo "no test programs found in build/test" >&2
  exit 1
fi

work=$(mktemp -d)
busy=()
stop_busy() {
  if [ ${#busy[@]} -gt 0 ]; then
    kill "${busy[@]}" 2>/dev/null || true
    wait "${busy[@]}" 2>/dev/null || true
  fi
  busy=()
}
trap 'stop_busy; rm -rf "$work"' EXIT
if [ "${BUSY:-0}" != 0 ]; then
  for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    busy+=("$!")
  done
fi
run_one() {
  local program=$1 seed=$2 work=$3 log
  log="$work/$(basename "$program").log"
  if QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
       "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 \
       ${FILTER:+"--gtest_filter=$FILTER"} >"$log" 2>&1; then
    echo "$(basename "$program"): $(grep -m1 -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$log" || echo passed)"
  else
    echo "$(basename "$program"): FAILED (seed $seed)"
    tail -n 80 "$log"
    # The tail can miss a failure made early; name every failed test.
    grep -a -B1 -A12 'Failure$' "$log" | head -n 60 || true
    grep -a '^\[  FAILED  \]' "$log" || true
    return 1
  fi
}
export -f run_one
export FILTER="${FILTER:-}"
started=$SECONDS
echo "Each test program as one process, shuffled with seed $seed${FILTER:+, only $FILTER}${busy:+, beside ${#busy[@]} busy loops}:"
status=0
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seed" "$work" || status=$?
echo "($(( SECONDS - started )) s)"
exit "$status"
