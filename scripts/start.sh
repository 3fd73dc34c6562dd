#!/usr/bin/env bash
# Builds the program (optimised) and starts it; arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QNTR_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQNTR_TESTS=OFF
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target quanterel quanterel_data
exec "$build/quanterel" "$@"
