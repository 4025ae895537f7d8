#pragma once
// GPS, GLONASS and calendar time. Calendar arithmetic runs on whole days and whole ticks, so a
// minute never shows 60 seconds.

#include "platform/CalendarTime.h"
#include "stationdesk/core/gnss/GpsTime.h"

#include <cstdint>

using platform::CalendarTime;

// Obsmill's own limit below the library's: a later date in a recording or a typed start time
// comes from corrupt data.
inline constexpr int kLastObsmillYear = 2100;

// Rounding of GpsWeekToCalendar: hundredths (positions, navigation epochs, the decimation test)
// or the exact time to the 1e-7 s that RINEX prints.
enum class CalendarRounding { kHundredths, kExact };

CalendarTime GpsWeekToCalendar(int week, double seconds, CalendarRounding rounding);

// Week and seconds of week of a calendar time, in closed form; false for a date that
// IsAcceptedGpsDate refuses or a year after kLastObsmillYear.
bool CalendarToGpsWeek(int day, int hour, int minute, double seconds, int year, int month,
                       int& week, double& secondsOfWeek);

// Seconds of week in the other time scale, in [0, 604800), by the leap second of the instant
// itself (the library's conversion); week (may be null) moves when the time wraps. Without a
// week, or with week 0, the carried value stands in for the instant's.
double GpsTimeToGloTime(int* week, double seconds, int leapCarried);
double GloTimeToGpsTime(int* week, double seconds, int leapCarried);
