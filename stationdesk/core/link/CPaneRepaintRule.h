#pragma once
// The data thread's repaint rule for the watch panes: at most once per 400 ms while a replay is
// the source, at every update while the serial link is.

#include <array>
#include <cstdint>

#include "stationdesk/core/LinkMessages.h"

namespace platform {
class Clock;
}
class ILinkSink;

class CPaneRepaintRule {
 public:
  static constexpr int64_t kIntervalMs = 400;

  CPaneRepaintRule(ILinkSink& sink, const platform::Clock& clock) : sink_(sink), clock_(clock) {}

  // New data for the pane.
  void Request(WatchPane pane, bool serialSource);
  // Unconditional, renewing the pane's time.
  void Now(WatchPane pane);

 private:
  ILinkSink& sink_;
  const platform::Clock& clock_;
  std::array<int64_t, 7> lastRepaintMs_{-kIntervalMs - 1, -kIntervalMs - 1, -kIntervalMs - 1,
                                        -kIntervalMs - 1, -kIntervalMs - 1, -kIntervalMs - 1,
                                        -kIntervalMs - 1};
};
