#pragma once
// What the RINEX event reader fills in: the header fields it keeps and one epoch.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct RinexSysObsTypes {
  char system = 0;
  int32_t count = 0;
  std::array<std::string, 26> types;
};

struct RinexObsHeader {
  char version = 0;  // '2' or '3'; 0 until a "RINEX VERSION / TYPE" line was read
  char system = 0;
  std::array<RinexSysObsTypes, 6> obsTypes;
  int systemCount = 0;  // entries of obsTypes in use
  double interval = 0.0;
  double approxX = 0.0;
  double approxY = 0.0;
  double approxZ = 0.0;
  std::string receiverType;        // at most 20 characters
  std::string markerName;          // at most 12 characters
  std::optional<int> leapSeconds;  // LEAP SECONDS, when the file gives them
};

struct RinexObsEpoch {
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  int16_t hour = 0;
  int16_t minute = 0;
  double seconds = 0.0;
  int32_t gpsWeek = 0;  // 0 when the epoch has no usable date
  double gpsSeconds = 0.0;
  double interval = 0.0;
  int32_t satellites = 0;  // the epoch line's satellite count; 0 for an event's special records
};
