#pragma once
// The GPS week and seconds of the first message of a receiver binary log, which give an RTCM 3
// recording of the same session its week.

#include <ctime>
#include <optional>
#include <string>

#include "stationdesk/core/gnss/GpsTime.h"

// None when the file cannot be opened or holds no dated message. clockTime dates what carries
// no week of its own, as in the conversion.
std::optional<GpsWeekTime> ReadStartTimeFromLog(const std::string& path, std::time_t clockTime);
