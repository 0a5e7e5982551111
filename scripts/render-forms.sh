#!/usr/bin/env bash
# Paints every page of the built-in form definitions (or of the symbols named)
# into PNG files, for holding against the paper forms. Not a test.
#   scripts/render-forms.sh [SYMBOL...]      e.g. scripts/render-forms.sh PIT37_12
# Environment: OUT (default build/render), SCALE in percent (default 150),
# BUILD (an existing build folder to use; default build/release, configured here),
# JOBS (parallel build jobs; default: the build tool's own choice), BOXES=1 (print the
# median height of the boxes that hold a value, per form, instead of painting).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${OUT:-build/render}"
scale="${SCALE:-150}"
build="${BUILD:-build/release}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEFO_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" ${JOBS:+-j "$JOBS"} --target formrender zefo_forms
symbols=("$@")
if [ ${#symbols[@]} -eq 0 ]; then
  for f in resources/forms/*.form; do
    symbols+=("$(basename "$f" .form)")
  done
fi
definitions=()
for s in "${symbols[@]}"; do
  case "$s" in
    *[!A-Za-z0-9_]*) echo "niewłaściwy symbol: $s" >&2; exit 2 ;;
  esac
  definitions+=("$s.AFDef")
done
if [ -n "${BOXES:-}" ]; then
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" QT_QPA_PLATFORM=offscreen \
    "$build/tools/formgen/formrender" --boxes "${definitions[@]}"
  exit
fi
mkdir -p "$out"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" QT_QPA_PLATFORM=offscreen \
  "$build/tools/formgen/formrender" --out "$out" --scale "$scale" "${definitions[@]}"
