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
# The settings harnesses write and replace files with every input: in memory, a busy disk's
# flushes never make an input count as slow.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  mapfile -t harnesses < <(cd "$build_dir/bin" && ls fuzz_* | sort)
fi

# The harnesses that run at fewer than 1000 inputs a second on the CI machine get a larger share
# of the step: a multiple of the given seconds (they are started first, so the others fill the
# cores around them).
share_of() {
  case "$1" in
    fuzz_link_replies | fuzz_obsmill_conversion | fuzz_obsmill_rinex | fuzz_app_settings | \
      fuzz_rtk_options) echo 3 ;;
    fuzz_nmea_views | fuzz_station_settings | fuzz_position_average | fuzz_receiver_stream | \
      fuzz_receiver_stream_crc | fuzz_config_readback | fuzz_obsmill_rtcm3 | \
      fuzz_obsmill_rtcm3_crc | fuzz_obsmill_log_start | fuzz_obsmill_batch) echo 2 ;;
    *) echo 1 ;;
  esac
}
# The longest input: settings files are read whole for every key, and real ones are small.
max_len_of() {
  case "$1" in
    fuzz_app_settings | fuzz_rtk_options | fuzz_station_settings) echo 2048 ;;
    *) echo 16384 ;;
  esac
}

# fuzz_<what>[_crc]: seeds in tests/fuzz/corpus/<what>, kept findings in regressions/<name>.
run_one() {
  local name=$1 seeds=${1#fuzz_}
  seeds=${seeds%_crc}
  local work="$build_dir/corpus/$name" findings="$build_dir/findings/$name"
  mkdir -p "$work" "$findings"
  local folders=("$work" "tests/fuzz/corpus/$seeds")
  [ -d "tests/fuzz/regressions/$name" ] && folders+=("tests/fuzz/regressions/$name")
  # New inputs go to the first folder, in the build tree; the committed folders stay as they are.
  local time=$(( seconds * $(share_of "$name") )) log="$build_dir/fuzz-$name.log"
  if "$build_dir/bin/$name" -max_total_time="$time" -timeout=5 -rss_limit_mb=2048 \
       -max_len="$(max_len_of "$name")" -print_final_stats=1 -artifact_prefix="$findings/" \
       "${folders[@]}" > "$log" 2>&1; then
    local runs
    runs=$(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    echo "ok      $name: $runs inputs in ${time}s ($(( runs / time ))/s), $(ls "$work" | wc -l) in its corpus"
  else
    echo "FINDING $name: $(ls "$findings" | head -n1) (log: $build_dir/fuzz-$name.log)"
    grep -m1 -E "ERROR|runtime error|property failed|timeout|out-of-memory" "$build_dir/fuzz-$name.log" || true
    tail -n 40 "$build_dir/fuzz-$name.log" | sed "s/^/  $name| /"
    return 1
  fi
}
export -f run_one share_of max_len_of
export build_dir seconds

# Longest first.
for name in "${harnesses[@]}"; do echo "$(share_of "$name") $name"; done | sort -s -rn -k1,1 |
  cut -d' ' -f2 | xargs -P "$parallel" -n 1 bash -c 'run_one "$0"'
