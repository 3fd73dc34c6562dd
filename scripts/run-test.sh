#!/usr/bin/env bash
# Runs one test process (a shard, a single windowed test, a fuzz corpus) and runs it once more
# only when its sole failure was LeakSanitizer's own stop-the-world tracer crashing at exit
# ("Tracer caught signal 11 … LeakSanitizer has encountered a fatal error") after every test
# had passed. That crash is a known, rare fault of the sanitizer runtime, not of the program:
# it happens before any leak is looked at, so the run says nothing about leaks either way.
# Any other failure — a failed test, a leak or sanitizer report, a crash of the program, a
# second tracer crash — is returned as it is.
set -uo pipefail

for arg in "$@"; do
  # Test discovery reads the list from standard output alone: pass it through untouched.
  if [[ $arg == --gtest_list_tests ]]; then exec "$@"; fi
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT

"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if ((status == 0)); then exit 0; fi

if grep -q 'Tracer caught signal' "$log" &&
   grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
   grep -qE '^\[  PASSED  \]|^[0-9]+ inputs ran\.$' "$log" &&
   ! grep -qE '^\[  FAILED  \]|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:' "$log"; then
  echo "run-test.sh: the tests passed and LeakSanitizer's tracer crashed at exit; running once more"
  "$@"
  exit $?
fi
exit "$status"
