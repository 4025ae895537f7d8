#!/usr/bin/env bash
# Builds the fuzzing harnesses (clang, libFuzzer with the address and undefined-behaviour
# sanitizers) into build-fuzz and runs each for a while; any finding fails the run: a crash, a
# sanitizer report, a broken property, one input that takes longer than a few seconds, or too
# much memory. The finding's input is left in build-fuzz/findings/<harness>/.
# Usage: scripts/fuzz.sh [seconds per harness, default 30] [harness name ...]
#        scripts/fuzz.sh --build   (only builds, e.g. beside other builds)
# A longer campaign is e.g. `scripts/fuzz.sh 600`. BUILD_JOBS sets the build's parallel jobs,
# FUZZ_JOBS how many harnesses run side by side (half the cores by default, so the rest stay for
# whatever else runs).
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=false
if [ "${1:-}" = --build ]; then
  build_only=true
  shift
fi
seconds=${1:-30}
shift || true
build_dir=build-fuzz
cores=$(nproc 2>/dev/null || echo 2)
jobs=${BUILD_JOBS:-$cores}
parallel=${FUZZ_JOBS:-$(( cores / 2 > 0 ? cores / 2 : 1 ))}

scripts/setup.sh
export CC=clang CXX=clang++
cmake -S . -B "$build_dir" -DZELMOR_FUZZ=ON > "$build_dir.configure.log" 2>&1 \
  || { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j "$jobs"
$build_only && exit 0

# The leak check leaves alone what the suppressions name: system libraries' one-time allocations
# (cairo's text through fontconfig), never our own code.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  mapfile -t harnesses < <(cd "$build_dir/bin" && ls fuzz_* | sort)
fi

# fuzz_<what>[_crc]: seeds in tests/fuzz/corpus/<what>, kept findings in regressions/<name>.
run_one() {
  local name=$1 seeds=${1#fuzz_}
  seeds=${seeds%_crc}
  local work="$build_dir/corpus/$name" findings="$build_dir/findings/$name"
  mkdir -p "$work" "$findings"
  local folders=("$work" "tests/fuzz/corpus/$seeds")
  [ -d "tests/fuzz/regressions/$name" ] && folders+=("tests/fuzz/regressions/$name")
  # New inputs go to the first folder, in the build tree; the committed folders stay as they are.
  if "$build_dir/bin/$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
       -max_len=16384 -print_final_stats=0 -artifact_prefix="$findings/" \
       "${folders[@]}" > "$build_dir/fuzz-$name.log" 2>&1; then
    echo "ok      $name ($(ls "$work" | wc -l) inputs in its corpus)"
  else
    echo "FINDING $name: $(ls "$findings" | head -n1) (log: $build_dir/fuzz-$name.log)"
    grep -m1 -E "ERROR|runtime error|property failed|timeout|out-of-memory" "$build_dir/fuzz-$name.log" || true
    tail -n 40 "$build_dir/fuzz-$name.log" | sed "s/^/  $name| /"
    return 1
  fi
}
export -f run_one
export build_dir seconds

printf '%s\n' "${harnesses[@]}" | xargs -P "$parallel" -n 1 bash -c 'run_one "$0"'
