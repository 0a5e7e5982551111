#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEFO_SANITIZE=ON -DZEFO_BUILD_TESTS=ON -DZEFO_BUILD_BENCH=ON
cmake --build build/test -j "$jobs"
cd build/test
QT_QPA_PLATFORM=offscreen ctest -j "$jobs" --output-on-failure
cd ../..
# Every test program once more as one process, in a shuffled order fixed for CI.
SEED="${SEED:-1234}" bash scripts/test-programs.sh
# The tests that drive windows once more, in the same order, while one busy loop per core
# keeps the machine busy: what fails here and not above is a race (a test that waits for a
# sign of a state rather than the state itself), not an order; it fails here, not on someone's
# slower machine.
window_tests='*Window*.*:*Wizard*.*:*Panel*.*:*Keys*.*:*Keyboard*.*:*Chooser*.*:*Flow*.*:*Frame*.*'
window_tests+=':HelpTest.*:DataExchangeTest.*:FieldBalloon.*:ProgramEnd.*:ImportBR.*:OPP*.*:ClosingDocuments.*'
SEED="${SEED:-1234}" BUSY=1 PROGRAMS="test_shell test_returns" FILTER="$window_tests" bash scripts/test-programs.sh
# Every fuzz target, built with clang, runs a few seconds on its seeds.
bash scripts/fuzz-smoke.sh
