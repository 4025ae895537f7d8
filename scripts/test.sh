#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test (window tests on a virtual display).
# Usage: scripts/test.sh [--sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh "$@"

build_dir=build
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  # Any sanitizer report must end the test that made it.
  export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi

jobs=$(nproc 2>/dev/null || echo 2)
# A test that fails is run once more before it counts as failed: now and then one of the many
# window-test processes cannot open the virtual display. The failure stays in the output.
xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --repeat until-pass:2
