#pragma once
// A link sink that takes every message and keeps none: the harnesses look for crashes and
// stalls, not at what the windows would be told.

#include "stationdesk/core/ILinkSink.h"

#include <string>

class DroppingLinkSink : public ILinkSink {
 public:
  bool Post(LinkMessage) override { return true; }
  void Send(LinkMessage) override {}
  bool WindowExists(LinkTarget) const override { return true; }
  void RepaintPane(WatchPane) override {}
  void ShowMessageBox(const std::string&) override {}
  void UpdatePositionSummary(const NmeaSolution&) override {}
};
