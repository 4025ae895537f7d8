#!/usr/bin/env bash
# Formats the tree's C++ files with .clang-format. Usage: scripts/format.sh [--check]
# --check changes nothing: it lists the files that would change and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format}
command -v "$formatter" > /dev/null || { echo "format.sh: $formatter not found" >&2; exit 2; }

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  unformatted=0
  for file in "${files[@]}"; do
    if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
      echo "$file"
      unformatted=1
    fi
  done
  exit $unformatted
fi
"$formatter" --style=file -i "${files[@]}"
