#pragma once
// The value texts of the position summary's rows, from the NMEA solution record.

#include <array>
#include <string>

#include "stationdesk/core/SatelliteTable.h"

struct PositionSummaryRow {
  const char* label;
  std::string value;
};

// The eleven rows top to bottom, as the list shows them.
std::array<PositionSummaryRow, 11> PositionSummaryRows(const NmeaSolution& solution);

// "hh:mm:ss.mmm" rounded to the nearest millisecond; empty for a time of 0 or below.
std::string SummaryTime(double time);
// ddmmyy as "20yy/mm/dd" (see the row rule); shorter numbers as they are.
std::string SummaryDate(int date);
// dddmm.mmmm as degrees, minutes and seconds with the prime signs.
std::string SummaryAngle(double ddmm);
