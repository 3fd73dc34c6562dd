#!/usr/bin/env bash
# Builds the headless library and the two-thread run test under ThreadSanitizer and runs that
# test: two different circuits simulated at the same time in two threads must share no state.
# Run by hand (CI does not run it); a clean run ends with "[  PASSED  ] 1 test." and no
# "WARNING: ThreadSanitizer" report. The build goes into build-tsan (QNTR_TSAN_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QNTR_TSAN_BUILD_DIR:-$root/build-tsan}
jobs=${QNTR_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQNTR_SANITIZE=OFF -DQNTR_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
cmake --build "$build" -j "$jobs" -t app_tests
cd "$build"
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" ./tests/app_tests --gtest_filter='TwoThreadRunsTest.*'
