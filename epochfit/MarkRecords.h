#pragma once
// One GGA epoch of the track, and one event mark with the result of its fit.

#include <cstdint>

#include "stationdesk/core/gnss/GpsTime.h"

struct EpochRecord {
  int32_t markNumber = 0;
  int32_t solutionClass = 0;  // GGA fix quality; 0 = not used
  int32_t gpsWeek = 0;
  int32_t satellites = 0;
  double gpsSeconds = 0.0;
  int32_t leapSeconds = kLatestLeapSeconds;  // GPS-UTC at the epoch
  double utcDaySeconds = 0.0;
  // Seconds on one continuous UTC time line for the whole run (day changes unwrapped).
  double trackTime = 0.0;
  double latitude = 0.0;   // signed degrees, south negative
  double longitude = 0.0;  // signed degrees, west negative
  double height = 0.0;     // above the ellipsoid: altitude plus geoid separation
  double undulation = 0.0;
  double age = 0.0;
};

enum SolutionClass { kSingle = 0, kPsrDiff = 1, kNarrowFloat = 2, kNarrowInt = 3 };

struct MarkResult {
  int32_t markNumber = 0;
  double utcDaySeconds = 0.0;
  int32_t gpsWeek = 0;
  double gpsSeconds = 0.0;
  int32_t leapSeconds =
      kLatestLeapSeconds;  // GPS-UTC at the mark, written as the UTC offset of MARKTIME
  bool dated = false;      // false: the mark's date was refused; week and seconds mean nothing
  bool computed = false;   // false: the mark keeps its place but has no position
  double latitude = 0.0;
  double longitude = 0.0;
  double height = 0.0;
  int32_t solutionClass = kSingle;
  int32_t satellites = 0;
  double age = 0.0;
  double undulation = 0.0;
};
