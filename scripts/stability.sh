#!/usr/bin/env bash
# Proof of stability: runs the whole suite N times in a row, with no retry, while every core is
# kept busy by another load, and stops at the first failure.
# Usage: scripts/stability.sh N [BUILD...]   (BUILD: normal, asan, tsan; default: normal tsan)
# The builds must exist (scripts/build.sh with the matching switch). LOAD_WORKERS sets how many
# busy loops make the load (one per core by default); TEST_JOBS the tests run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:?usage: $0 N [normal|asan|tsan ...]}
shift
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(normal tsan)

cores=$(nproc 2>/dev/null || echo 2)
workers=${LOAD_WORKERS:-$cores}
jobs=${TEST_JOBS:-$cores}

build_dir_of() {
  case "$1" in
    normal) echo build ;;
    asan) echo build-asan ;;
    tsan) echo build-tsan ;;
    *) echo "unknown build: $1" >&2; exit 2 ;;
  esac
}
for build in "${builds[@]}"; do
  dir=$(build_dir_of "$build")
  [ -f "$dir/CTestTestfile.cmake" ] || { echo "$dir is not built" >&2; exit 2; }
done

load_pids=()
stop_load() {
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  load_pids=()
}
trap stop_load EXIT
for _ in $(seq "$workers"); do
  ( while :; do :; done ) &
  load_pids+=($!)
done

source scripts/sanitizer-options.sh

log_dir=$(mktemp -d "${TMPDIR:-/tmp}/zelmor-stability.XXXXXX")
echo "load: $workers busy loops on $cores cores; tests: ctest -j $jobs, no retry; logs: $log_dir"
summary=()
for build in "${builds[@]}"; do
  dir=$(build_dir_of "$build")
  for run in $(seq "$runs"); do
    log="$log_dir/$build-$run.log"
    start=$(date +%s)
    if scripts/with-display.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" > "$log" 2>&1; then
      outcome=passed
    else
      outcome=FAILED
    fi
    seconds=$(( $(date +%s) - start ))
    tests=$(grep -Eo 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)
    line="$build run $run/$runs: $outcome in ${seconds}s ($tests; load average $(cut -d' ' -f1-3 /proc/loadavg))"
    echo "$line"
    summary+=("$line")
    if [ "$outcome" = FAILED ]; then
      grep -E '^ *[0-9]+ - |\(Failed\)|\(Timeout\)|\(SEGFAULT\)|Subprocess aborted' "$log" | tail -20 || true
      echo "stopped at the first failure; the whole output is in $log"
      exit 1
    fi
  done
done
echo "all passed:"
printf '  %s\n' "${summary[@]}"
