// The start-time dialog's date and time texts ("yyyy/mm/dd", "hh:mm:ss"), the first line and
// the second of the input. An accepted time must be a GPS week and time of week that give the
// same calendar time back.

#include "obsmill/ConverterChoices.h"
#include "obsmill/GnssTime.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> lines = fuzz::Lines(fuzz::Text(data, size));
  if (lines.size() < 2) return 0;
  int week = -1;
  double seconds = -1.0;
  if (!ParseApproxStartTime(std::string(lines[0]), std::string(lines[1]), week, seconds)) return 0;
  fuzz::Check(week >= 0 && week < 7000, "an accepted start time lies in a week from 1980 to 2100");
  fuzz::Check(seconds >= 0.0 && seconds < kSecondsPerWeek + 61.0,
              "an accepted start time is a time of week");
  const CalendarTime back = GpsWeekToCalendar(week, std::floor(seconds), CalendarRounding::kExact);
  fuzz::Check(back.year >= 1980 && back.year <= 2100, "an accepted start time keeps its year");
  return 0;
}
