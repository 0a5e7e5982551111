#!/usr/bin/env bash
# Paints every page of the built-in form definitions (or of the symbols named)
# into PNG files, for holding against the paper forms. Not a test.
#   scripts/render-forms.sh [SYMBOL...]      e.g. scripts/render-forms.sh PIT37_12
# Environment: OUT (default build/render), SCALE in percent (default 150).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${OUT:-build/render}"
scale="${SCALE:-150}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEFO_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target formrender zefo_forms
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
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen build/release/tools/formgen/formrender --out "$out" --scale "$scale" "${definitions[@]}"
