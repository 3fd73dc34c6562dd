#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang and runs one or all of them for a time.
#
#   scripts/fuzz.sh --list                   the harnesses
#   scripts/fuzz.sh --build                  build them all, run none
#   scripts/fuzz.sh NAME [SECONDS]           run one harness (default 600 seconds)
#   scripts/fuzz.sh all [SECONDS]            run every harness, QNTR_FUZZ_JOBS at a time (default 1)
#
# Seeds come from fuzz/corpus/NAME/ (read only); what the fuzzer learns goes to
# BUILD/fuzz-work/NAME/, crashes, hangs and leaks to BUILD/fuzz-findings/NAME/, the output to
# BUILD/fuzz-logs/NAME.log. BUILD is QNTR_FUZZ_BUILD_DIR, else build-fuzz-clang in the tree.
# Every finding that is fixed goes into fuzz/corpus/NAME/ so the corpus regression test keeps it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QNTR_FUZZ_BUILD_DIR:-$root/build-fuzz-clang}
jobs=${QNTR_FUZZ_JOBS:-1}
build_jobs=${QNTR_FUZZ_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}

harnesses() {
  for f in "$root"/fuzz/*_fuzz.cpp; do
    basename "$f" _fuzz.cpp
  done
}

configure_and_build() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQNTR_FUZZ=ON -DQNTR_TESTS=OFF -DQNTR_BENCH=OFF >/dev/null
  local targets=()
  for name in "$@"; do targets+=("${name}_fuzzer"); done
  cmake --build "$build" -j "$build_jobs" --target "${targets[@]}"
}

# Runs one harness for the given seconds and prints its summary line.
run_one() {
  local name=$1 seconds=$2
  local work="$build/fuzz-work/$name" findings="$build/fuzz-findings/$name/" log="$build/fuzz-logs/$name.log"
  local home="$build/fuzz-home/$name"
  mkdir -p "$work" "$findings" "$(dirname "$log")" "$home/config" "$home/data"
  local seeds=()
  if [ -d "$root/fuzz/corpus/$name" ]; then seeds+=("$root/fuzz/corpus/$name"); fi
  local status=0
  QUANTEREL_CONFIG_DIR="$home/config" QUANTEREL_DATA_DIR="$home/data" \
    LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/fuzz/${name}_fuzzer" "$work" "${seeds[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 -artifact_prefix="$findings" >"$log" 2>&1 ||
    status=$?
  local execs cov ft
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  local result="no finding"
  if [ "$status" != 0 ]; then result="FINDING (exit $status): see $log and $findings"; fi
  printf '%-22s %8ss  execs %-10s cov %-6s ft %-6s %s\n' "$name" "$seconds" "${execs:-?}" "${cov:-?}" \
    "${ft:-?}" "$result"
  return "$status"
}

case "${1:-}" in
  "" | -h | --help)
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  --list)
    harnesses
    exit 0
    ;;
  --build)
    mapfile -t all < <(harnesses)
    configure_and_build "${all[@]}"
    exit 0
    ;;
  all)
    seconds=${2:-600}
    mapfile -t all < <(harnesses)
    configure_and_build "${all[@]}"
    export -f run_one
    export root build
    printf '%s\n' "${all[@]}" | xargs -P "$jobs" -I{} bash -c "run_one {} $seconds"
    ;;
  *)
    name=$1
    seconds=${2:-600}
    if [ ! -f "$root/fuzz/${name}_fuzz.cpp" ]; then
      echo "No harness fuzz/${name}_fuzz.cpp; scripts/fuzz.sh --list names them." >&2
      exit 2
    fi
    configure_and_build "$name"
    run_one "$name" "$seconds"
    ;;
esac
