#!/usr/bin/env bash
# Runs a command against a virtual display of its own that is known to answer before it starts,
# and stops the display afterwards. Usage: scripts/with-display.sh COMMAND [ARGS...]
# ZELMOR_SCREEN=WIDTHxHEIGHT sets the screen's size (1280x1024 when unset), for the window tests
# of a smaller screen such as a laptop's 1280x800.
#
# Only the display start is ever retried, never the command. `xvfb-run -a` is not used: it picks
# a display number by looking for lock files, so two runs starting together on one machine can
# pick the same number; the loser's server fails to start while its tests talk to the winner's
# server (with the wrong cookie, and until that server is stopped under them). Here the server
# itself claims a free number (-displayfd) and the run owns a cookie nobody else has.
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
screen=${ZELMOR_SCREEN:-1280x1024}
[[ $screen =~ ^[0-9]+x[0-9]+$ ]] || { echo "ZELMOR_SCREEN must be WIDTHxHEIGHT, not $screen" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zelmor-display.XXXXXX")
server_pid=""
stop_display() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=""
}
trap 'stop_display; rm -rf "$work"' EXIT

export XAUTHORITY="$work/xauthority"
cookie=$(mcookie)
# The server takes every cookie of its file, whatever display number the entry names.
touch "$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"

# True once a client can open the display and query it.
display_answers() {
  timeout 10 xdpyinfo -display ":$1" > /dev/null 2>&1
}

start_display() {
  rm -f "$work/number"
  # Clients: every window-test process is one (plus the web views' helpers); far above -j.
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -maxclients 512 \
       -screen 0 "${screen}x24" 3> "$work/number" 2> "$work/server.log" &
  server_pid=$!
  local waited=0
  # The number is written once the server listens.
  while [ ! -s "$work/number" ] && kill -0 "$server_pid" 2>/dev/null && [ $waited -lt 300 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  local number
  number=$(tr -dc '0-9' < "$work/number" 2>/dev/null || true)
  if [ -n "$number" ]; then
    xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
    if display_answers "$number"; then
      export DISPLAY=":$number"
      return 0
    fi
  fi
  cat "$work/server.log" >&2
  stop_display
  return 1
}

for attempt in 1 2 3; do
  start_display && break
  echo "virtual display did not start (attempt $attempt)" >&2
  [ "$attempt" -lt 3 ] || exit 1
done

set +e
"$@"
status=$?
set -e
exit $status
