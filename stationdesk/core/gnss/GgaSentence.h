#pragma once
// The suite's one reader of NMEA GGA sentences and of the NMEA position fields: Stationdesk's
// solution record, Epochfit's track and Phototagger's track all read a sentence here, so the
// same sentence gives the same answer in each of them.

#include <optional>
#include <string_view>

// An NMEA position in signed degrees (south and west negative).
struct NmeaPosition {
  double latitude = 0.0;
  double longitude = 0.0;
};

// ddmm.mmmm with its letter N or S and dddmm.mmmm with E or W: plain unsigned numbers whose
// minutes lie below 60, within 90 and 180 degrees. Anything else, "8999.0000" or an empty
// hemisphere included, is no position.
std::optional<NmeaPosition> ReadNmeaPosition(std::string_view latitude, std::string_view northSouth,
                                             std::string_view longitude, std::string_view eastWest);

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

// Each field of a GGA sentence as the reader takes it: a field that does not read (an empty
// one, "4x", "1e3", "10.0abc", a time past 23:59:60) is no value.
struct GgaReading {
  std::optional<double> utcDaySeconds;
  std::optional<NmeaPosition> position;
  std::optional<int> quality;
  std::optional<int> satellites;
  std::optional<double> hdop;
  std::optional<double> altitude;
  std::optional<double> undulation;
  std::optional<double> age;
  bool satellitesWritten = false;  // the field is not empty
  bool ageWritten = false;
};

// The sentence from the line's last '$' when it is a GGA sentence with enough fields and no
// wrong checksum (a missing one is allowed), each field read on its own.
std::optional<GgaReading> ReadGgaSentence(std::string_view line);

// An RMC date "ddmmyy" that is a day of the calendar (2000 to 2099), as the number ddmmyy.
std::optional<int> ReadNmeaDate(std::string_view field);

// A line that contains "GGA" and a '$'.
bool IsGgaText(std::string_view line);

// The sentence from the line's last '$'. Empty when it cannot be used: no time, position,
// quality, altitude or geoid separation, a field that is not a time of day, a position that
// ReadNmeaPosition refuses, a number that is not plainly written, or a checksum that is present
// and wrong. Empty satellite and age fields read as 0 (autonomous fixes leave the age empty).
std::optional<GgaFix> ParseGgaLine(std::string_view line);

// "hhmmss.ss" to seconds of day, split on the text so that no rounding creeps in. Empty unless
// it is a time of day (second 60 is a leap second).
std::optional<double> NmeaTimeToDaySeconds(std::string_view field);
