#pragma once
// What every monitoring pane reads and reaches: the receiver state the link threads fill, the
// live settings (colours, limits), the clock, the link sink that routes messages to it, the
// serial link for its corner boxes and the screen scale of its fixed sizes.

#include <functional>
#include <string>

#include "platform/Clock.h"
#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/WxLinkSink.h"

struct WatchPaneContext {
  ReceiverState& state;
  const platform::Clock& clock;
  WxLinkSink& sink;
  const AppSettings& settings;
  std::function<bool()> serialOpen;
  std::function<void(const std::string&)> send;
  double screenScale = 0.5;

  uint32_t Tick() const { return static_cast<uint32_t>(clock.SteadyMilliseconds()); }
};
