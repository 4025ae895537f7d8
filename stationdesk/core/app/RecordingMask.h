#pragma once
// The save-option check boxes and the OUTPUT_TYPE bits they stand for.

#include <array>

#include "stationdesk/core/LinkMessages.h"

enum DataSettingControl : int {
  IDC_OUTPUT_DIRECTORY = 2043,
  IDC_BROWSE_OUTPUT = 1042,
  IDC_SAVE_RAW = 2045,
  IDC_SAVE_NMEA = 4047,
  IDC_SAVE_BINARY = 3046,
  IDC_SAVE_LOG = 3048,
};

struct RecordingBox {
  int controlId;
  RecordKind bit;
};

inline constexpr std::array<RecordingBox, 4> kRecordingBoxes = {{
    {IDC_SAVE_RAW, RecordRaw},
    {IDC_SAVE_BINARY, RecordBinaryFrame},
    {IDC_SAVE_NMEA, RecordNmea},
    {IDC_SAVE_LOG, RecordLogLine},
}};

// ticked(controlId) says whether a box is ticked.
template <class Ticked>
int RecordingMaskFromBoxes(Ticked ticked) {
  int mask = 0;
  for (const RecordingBox& box : kRecordingBoxes)
    if (ticked(box.controlId)) mask |= box.bit;
  return mask;
}

inline bool RecordingBoxTicked(int mask, int controlId) {
  for (const RecordingBox& box : kRecordingBoxes)
    if (box.controlId == controlId) return (mask & box.bit) != 0;
  return false;
}
