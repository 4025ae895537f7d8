#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test (window tests on a virtual display).
# Usage: scripts/test.sh [--sanitize | --sanitize-thread]
# A failing test fails the run: nothing is retried.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh "$@"

build_dir=build
case "${1:-}" in
  --sanitize)
    build_dir=build-asan
    # Any sanitizer report must end the test that made it.
    export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
    ;;
  --sanitize-thread)
    build_dir=build-tsan
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
    ;;
esac

jobs=${TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
scripts/with-display.sh ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
