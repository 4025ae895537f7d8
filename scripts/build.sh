#!/usr/bin/env bash
# Configures and builds the suite. Usage: scripts/build.sh [--sanitize | --sanitize-thread]
# Each sanitizer build goes to its own folder so all can live side by side.
# BUILD_JOBS sets the parallel jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
options=()
case "${1:-}" in
  --sanitize) build_dir=build-asan; options=(-DZELMOR_SANITIZE=ON) ;;
  --sanitize-thread) build_dir=build-tsan; options=(-DZELMOR_SANITIZE_THREAD=ON) ;;
  "") options=(-DZELMOR_SANITIZE=OFF) ;;
  *) echo "usage: $0 [--sanitize | --sanitize-thread]" >&2; exit 2 ;;
esac

jobs=${BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$build_dir" "${options[@]}" > "$build_dir.configure.log" 2>&1 \
  || { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j "$jobs"
