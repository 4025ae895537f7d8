#!/usr/bin/env bash
# Runs a command against a virtual display of its own that is known to answer before it starts,
# and stops the display afterwards. Usage: scripts/with-display.sh COMMAND [ARGS...]
# ZELMOR_SCREEN=WIDTHxHEIGHT sets the screen's size (1280x1024 when unset), for the window tests
# of a smaller screen such as a laptop's 1280x800. ZELMOR_WM=openbox runs that window manager on
# the display, started and managing before the command runs, for the tests of where windows open
# and how they stack as a user's desktop shows them.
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
window_manager=${ZELMOR_WM:-}
case "$window_manager" in
  "" | openbox) ;;
  *) echo "ZELMOR_WM must be openbox or unset, not $window_manager" >&2; exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/zelmor-display.XXXXXX")
server_pid=""
wm_pid=""
stop_display() {
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  wm_pid=""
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

# The manager is in charge once it has named itself on the root window.
wm_manages() {
  timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

if [ -n "$window_manager" ]; then
  command -v openbox > /dev/null || { echo "openbox is not installed (scripts/setup.sh)" >&2; exit 1; }
  # Its own empty configuration folder: no user's settings, no autostart programs.
  mkdir -p "$work/xdg"
  XDG_CONFIG_HOME="$work/xdg" openbox --sm-disable > "$work/wm.log" 2>&1 &
  wm_pid=$!
  waited=0
  until wm_manages; do
    if ! kill -0 "$wm_pid" 2>/dev/null || [ $waited -ge 300 ]; then
      cat "$work/wm.log" >&2
      echo "openbox did not start" >&2
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
fi

set +e
"$@"
status=$?
set -e
exit $status
