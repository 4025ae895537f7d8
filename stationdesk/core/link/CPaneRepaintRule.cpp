#include "stationdesk/core/link/CPaneRepaintRule.h"

#include "platform/Clock.h"
#include "stationdesk/core/ILinkSink.h"

void CPaneRepaintRule::Request(WatchPane pane, bool serialSource) {
  auto now = static_cast<int64_t>(clock_.SteadyMilliseconds());
  int64_t& last = lastRepaintMs_[static_cast<size_t>(pane)];
  if (now - last > kIntervalMs) {
    last = now;
    sink_.RepaintPane(pane);
  } else if (serialSource) {
    sink_.RepaintPane(pane);
  }
}

void CPaneRepaintRule::Now(WatchPane pane) {
  lastRepaintMs_[static_cast<size_t>(pane)] = static_cast<int64_t>(clock_.SteadyMilliseconds());
  sink_.RepaintPane(pane);
}
