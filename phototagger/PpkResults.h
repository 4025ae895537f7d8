#pragma once
// Epochfit's result.ppk read into the event-mark list: one row per mark, from its position
// record and its time record, the n-th of one kind with the n-th of the other; and the GPS time
// to calendar conversions of the list and the interval check.

#include "platform/CalendarTime.h"
#include "stationdesk/core/gnss/GpsTime.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

struct MarkRow {
  std::string utcTime;         // "UTC TIME": 2018:05:05 23:59:42.500
  std::string latitudeText;    // "Latitude": N22 30 30.000000
  std::string longitudeText;   // "Longitude": E113 15 0.000000
  std::string altitude;        // the record's height text
  std::string latitude;        // "Lat": the record's signed degrees
  std::string longitude;       // "Lon"
  std::string posType;         // "FIX", "FLOAT" or the record's own type
  double latitudeDegrees = 0;  // the checked values of "Lat" and "Lon", when hasPosition
  double longitudeDegrees = 0;
  // False for a mark that Epochfit could not position: it keeps its place (and its picture) in
  // the order, but nothing is tagged with it.
  bool hasPosition = true;
};

std::vector<MarkRow> ReadPpkResults(std::istream& file);

// One "#MARKPOSA," line as its row; hasPosition only for a computed position on the earth.
MarkRow ReadMarkPosition(const std::string& line);

using platform::CalendarTime;

// The UTC time of a GPS week, seconds of week and UTC offset (whole seconds). The time is
// rounded to the millisecond first, so its seconds never print as 60.000.
CalendarTime GpsTimeToCalendar(uint16_t week, int utcOffset, double secondsOfWeek);
// "%04d:%02d:%02d %02d:%02d:" and the seconds with two integer digits and three decimals.
std::string FormatMarkTime(const CalendarTime& time);

// nullopt for a date that IsAcceptedGpsDate refuses.
std::optional<GpsWeekTime> CalendarToGpsTime(int day, int hour, int minute, double seconds,
                                             int year, int month);

// Hemisphere form of a signed angle: "N%u %u %f" of its absolute value.
std::string HemisphereText(double degrees, char positive, char negative);
