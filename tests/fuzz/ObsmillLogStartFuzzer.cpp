// The start time Obsmill reads from a receiver log to place an RTCM 3 recording of the same
// session in its week. A time found lies in the library's years and is a time of week.

#include "obsmill/StartTimeFromLog.h"
#include "stationdesk/core/gnss/GpsTime.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TempFolder folder;
  const std::string path = folder.File("rover.dat");
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::optional<GpsWeekTime> start = ReadStartTimeFromLog(path, 1700000000);
  if (!start) return 0;
  const int week = start->week;
  const double seconds = start->seconds;
  fuzz::Check(std::isfinite(seconds) && seconds >= 0.0 && seconds < kSecondsPerWeek,
              "a start time is a time of week");
  const platform::CalendarTime date = GpsToCalendar(week, seconds, 1000);
  fuzz::Check(date.year >= kFirstGpsYear && date.year <= kLastGpsYear,
              "a start time lies in the library's years");
  return 0;
}
