#!/usr/bin/env bash
# Builds the program (Release) and starts it. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEFO_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target zefo2007
exec build/release/bin/zefo2007 "$@"
