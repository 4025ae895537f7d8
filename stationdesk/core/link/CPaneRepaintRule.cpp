/*
 * Spaces the repaints of each pane by the time of its last one. Request draws at once or marks the
 * pane as held, Flush draws held panes that have come due, and Now draws regardless and clears the
 * mark. Nothing here is locked, so all calls belong on one thread.
 */
#include "stationdesk/core/link/CPaneRepaintRule.h"

#include "platform/Clock.h"
#include "stationdesk/core/ILinkSink.h"

void CPaneRepaintRule::Request(WatchPane pane, bool serialSource) {
  auto now = static_cast<int64_t>(clock_.SteadyMilliseconds());
  int64_t& last = lastRepaintMs_[static_cast<size_t>(pane)];
  // The start value of -401 lets the first request through even at clock 0: 0 + 401 is more than
  // 400.
  if (now - last > kIntervalMs) {
    last = now;
    held_[static_cast<size_t>(pane)] = false;
    sink_.RepaintPane(pane);
  } else if (serialSource) {
    held_[static_cast<size_t>(pane)] = true;
  }
}

void CPaneRepaintRule::Flush() {
  auto now = static_cast<int64_t>(clock_.SteadyMilliseconds());
  for (size_t pane = 0; pane < held_.size(); ++pane) {
    // A pane not yet due keeps its mark for a later cycle.
    if (!held_[pane] || now - lastRepaintMs_[pane] <= kIntervalMs) continue;
    held_[pane] = false;
    lastRepaintMs_[pane] = now;
    sink_.RepaintPane(static_cast<WatchPane>(pane));
  }
}

void CPaneRepaintRule::Now(WatchPane pane) {
  held_[static_cast<size_t>(pane)] = false;
  lastRepaintMs_[static_cast<size_t>(pane)] = static_cast<int64_t>(clock_.SteadyMilliseconds());
  sink_.RepaintPane(pane);
}
