#!/usr/bin/env bash
# Sets up the machine, builds the suite and starts Stationdesk with the bundled demo recording.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

bin=build/bin
if [ -x "$bin/stationdesk" ]; then
  # Stationdesk installs the demo recording into its data folder and offers it in its Config
  # dialog: choose "Demo File" as the connection type and press Apply (or Play, Ctrl+R).
  echo "Demo: in Config choose Connection Type \"Demo File\", then Apply."
  exec "$bin/stationdesk"
fi
echo "Stationdesk is not built yet. Built so far in $bin:"
ls -1 "$bin" 2>/dev/null || echo "(no programs yet; the libraries and tests are built)"
