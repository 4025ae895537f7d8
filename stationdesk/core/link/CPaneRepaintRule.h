#pragma once
// The data thread's repaint rule for the watch panes: at most once per 400 ms. A replay's
// updates inside the interval are left alone; the serial link's are drawn by Flush once the
// interval has passed, so the last value is always shown and a field laptop's battery lasts.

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
  // Once per data thread cycle: the serial link's updates held back by the interval.
  void Flush();

 private:
  ILinkSink& sink_;
  const platform::Clock& clock_;
  std::array<bool, 7> held_{};
  std::array<int64_t, 7> lastRepaintMs_{-kIntervalMs - 1, -kIntervalMs - 1, -kIntervalMs - 1,
                                        -kIntervalMs - 1, -kIntervalMs - 1, -kIntervalMs - 1,
                                        -kIntervalMs - 1};
};
