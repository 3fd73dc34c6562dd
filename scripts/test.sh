#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# Benchmarks are built, not run. Line tables (-g1) are all the sanitizers' reports need; unity
# batches, precompiled headers and mold keep the build short (docs/building.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QNTR_TEST_BUILD_DIR:-$root/build-test}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQNTR_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
