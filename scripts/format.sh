#!/usr/bin/env bash
# Formats the tree's C++ files with .clang-format. Usage: scripts/format.sh [--check]
# --check changes nothing: it lists the files that would change and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format}
command -v "$formatter" > /dev/null || { echo "format.sh: $formatter not found" >&2; exit 2; }

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  # One formatter process for the whole tree: it reports each line it would change.
  report=$("$formatter" --style=file --dry-run --Werror "${files[@]}" 2>&1) && exit 0
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<< "$report" \
    | sort -u | grep . || echo "$report"
  exit 1
fi
"$formatter" --style=file -i "${files[@]}"
