#pragma once
// Reading the fix of one NMEA GGA sentence of a track.

#include <optional>
#include <string_view>

struct GgaFix {
  double utcDaySeconds = 0.0;
  double latitude = 0.0;  // signed by the line's own hemisphere letter
  double longitude = 0.0;
  int quality = 0;
  int satellites = 0;
  double altitude = 0.0;
  double undulation = 0.0;
  double age = 0.0;
};

// A line that contains "GGA" and a '$'.
bool IsGgaText(std::string_view line);

// The sentence from the line's last '$'. Empty when it cannot be used: no time, position,
// hemisphere letters, quality, altitude or geoid separation, a field that is not a time of day,
// a latitude over 90 or longitude over 180 degrees, or a checksum that is present and wrong. Empty
// satellite and age fields read as 0 (autonomous fixes leave the age empty).
std::optional<GgaFix> ParseGgaLine(std::string_view line);

// "hhmmss.ss" to seconds of day, split on the text so that no rounding creeps in. Empty unless
// it is a time of day (second 60 is a leap second).
std::optional<double> NmeaTimeToDaySeconds(std::string_view field);
