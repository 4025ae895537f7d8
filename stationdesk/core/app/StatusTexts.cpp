/*
 * Turns link status values into pane colours, changed in place in the caller's array, and a
 * recording state into the texts and button states of the recording page. Neither function keeps
 * state between calls.
 */
#include "stationdesk/core/app/StatusTexts.h"

#include <cstdio>

#include "stationdesk/core/LinkMessages.h"

namespace {

PaneColour GreenIf(bool green) {
  return green ? PaneColour::Green : PaneColour::Red;
}

}  // namespace

bool ApplyLinkStatus(int field, int64_t value, LinkPaneColours& panes) {
  switch (static_cast<LinkStatusField>(field)) {
    case LinkStatusField::Link:
      if (value == 1) {
        panes[0] = PaneColour::Green;
        return true;
      }
      // A lost link turns panes 0 to 3 red, since their last values no longer hold; pane 4 keeps
      // its colour.
      for (int i = 0; i < 4; ++i) panes[static_cast<size_t>(i)] = PaneColour::Red;
      return false;
    case LinkStatusField::SatellitesInUse:
      panes[1] = GreenIf(value >= 1);
      return false;
    case LinkStatusField::SolutionQuality:
      panes[2] = GreenIf(value == 2 || value == 4 || value == 5);
      // Quality 4 gives green and green, 5 green and yellow, 2 green and red, and 1 red and red.
      panes[3] = value == 4 ? PaneColour::Green : value == 5 ? PaneColour::Yellow : PaneColour::Red;
      return false;
    case LinkStatusField::StatusText:
      return false;
  }
  return false;
}

DatalogView ShowDatalogStatus(const std::string& fileName, uint64_t sizeBytes,
                              const std::string& state, int64_t freeKb, bool pollingBefore) {
  DatalogView view;
  view.fileName = fileName;
  view.state = state;
  char size[64];
  std::snprintf(size, sizeof size, "%.2f", static_cast<double>(sizeBytes) / 1024.0);
  view.sizeKb = size;
  view.freeKb = std::to_string(freeKb);
  // A state other than "close" or "open" keeps the earlier polling and leaves both buttons
  // enabled.
  view.polling = pollingBefore;
  if (state == "close") {
    view.startEnabled = true;
    view.endEnabled = false;
    view.polling = false;
  } else if (state == "open") {
    view.startEnabled = false;
    view.endEnabled = true;
    view.polling = true;
  }
  return view;
}
