#pragma once
// The GPS week and seconds of the first message of a receiver binary log, which give an RTCM 3
// recording of the same session its week.

#include <ctime>
#include <string>

// 0 with a time found, 1 when the file cannot be opened or holds none. clockTime dates what
// carries no week of its own, as in the conversion.
int ReadStartTimeFromLog(const std::string& path, std::time_t clockTime, int& week,
                         double& seconds);
