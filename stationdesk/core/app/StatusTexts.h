#pragma once
// What the status bar's link icons and the data recording page show for the state they are
// given.

#include <array>
#include <cstdint>
#include <string>

enum class PaneColour { Red, Green, Yellow };

// Panes 0 "Comm ", 1 "GPS ", 2 "Base ", 3 "RTK ", 4 "Wifi ".
using LinkPaneColours = std::array<PaneColour, 5>;

// One WM_LINK_STATUS of a numeric field; true when it reports the link connected. The text
// field (-1) changes no colour.
bool ApplyLinkStatus(int field, int64_t value, LinkPaneColours& panes);

struct DatalogView {
  std::string fileName;
  std::string state;
  std::string sizeKb;  // "%.2f"
  std::string freeKb;  // signed integer
  bool startEnabled = true;
  bool endEnabled = true;
  // The page's statusPolling after the update.
  bool polling = false;
};

DatalogView ShowDatalogStatus(const std::string& fileName, uint64_t sizeBytes,
                              const std::string& state, int64_t freeKb, bool pollingBefore);
