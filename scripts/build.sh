#!/usr/bin/env bash
# Configures and builds the suite. Usage: scripts/build.sh [--sanitize]
# The sanitizer build goes to its own folder so both can live side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  sanitize=ON
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build_dir" -DZELMOR_SANITIZE=$sanitize > "$build_dir.configure.log" 2>&1 \
  || { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j "$jobs"
