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
  --sanitize) build_dir=build-asan ;;
  --sanitize-thread) build_dir=build-tsan ;;
esac
source scripts/sanitizer-options.sh

jobs=${TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
scripts/with-display.sh ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
