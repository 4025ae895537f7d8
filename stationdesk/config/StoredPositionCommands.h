#pragma once
// The stored base position list: where a received row goes, and the commands of the list
// dialog and its add dialog.

#include <string>
#include <vector>

#include "stationdesk/config/BaseSaveCommands.h"

struct PosaveRecord;

inline constexpr const char* kListRefresh = "\r\nlog posavea\r\nlistfixpos\r\n";
// Modify before the Refresh's range and averaging replies have both come.
inline constexpr const char* kStoredSettingsNotRead =
    "The receiver's range and averaging have not been read: press Refresh, and Modify once they "
    "are shown.";
inline constexpr const char* kSavePositions = "saveposition\r\n";

// Where a row with mark id n goes among the rows' ids: a repeated id starts a new listing (the
// list is emptied first); else in front of the first row with a greater id, so the list stays
// in ascending order.
struct RowPlacement {
  bool clearFirst = false;
  size_t position = 0;
};
RowPlacement PlaceFixedPositionRow(const std::vector<int>& ids, int n);

// "%.4f %.4f %.4f", or "%.4f" of the time alone when both limits are 0, with " RTK" after it.
std::string PosaveText(const PosaveRecord& record);

std::string DeleteFixedPositionCommand(const std::string& markId);

// "Modify": the range and posave option, or the refusal to show.
struct RangeCommand {
  std::string refusal;
  std::string text;
};
// timeoutTouched: false while the time-out still shows the receiver's own reply, which goes out as
// it is.
RangeCommand BuildRangeCommand(bool posaveOn, int range, const std::string& timeout,
                               bool timeoutTouched = true);

// "Add": the addfixpos command from the typed texts, or the refusal.
RangeCommand BuildAddPositionCommand(AngleForm type, const std::string& latitude,
                                     const std::string& longitude, const std::string& height);
