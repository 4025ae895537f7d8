#include "phototagger/PpkResults.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/gnss/GpsTime.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace {

// The record's fields without the CRC.
std::vector<std::string> BodyFields(const std::string& line) {
  std::vector<std::string_view> views = AsciiLogBodyFields(line);
  if (!views.empty()) views.back() = views.back().substr(0, views.back().find('*'));
  return {views.begin(), views.end()};
}

// Metres from the ellipsoid beyond which no fix lies, in the air or under the ground.
constexpr double kFarthestHeight = 1e6;

// The decimal number the whole text is, when it lies within [low, high].
std::optional<double> Number(const std::string& text, double low, double high) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (error != std::errc() || stop != end || !(value >= low && value <= high)) return std::nullopt;
  return value;
}

std::string DisplayedType(const std::string& type) {
  if (type == "NARROW_INT") return "FIX";
  if (type == "NARROW_FLOAT") return "FLOAT";
  return type;
}

MarkRow PositionRow(const std::vector<std::string>& fields) {
  MarkRow row;
  if (fields.size() < 5) {
    row.hasPosition = false;
    return row;
  }
  row.posType = DisplayedType(fields[1]);
  row.hasPosition = fields[0] == "SOL_COMPUTED";
  if (!row.hasPosition) return row;
  // A position that is no place on the earth is no position: the mark keeps its place only.
  const std::optional<double> latitude = Number(fields[2], -90.0, 90.0);
  const std::optional<double> longitude = Number(fields[3], -180.0, 180.0);
  // The height goes into the tags and ppk.txt as written: a text that is no number is no height.
  const std::optional<double> height = Number(fields[4], -kFarthestHeight, kFarthestHeight);
  if (!latitude || !longitude || !height) {
    row.hasPosition = false;
    return row;
  }
  row.latitude = fields[2];
  row.longitude = fields[3];
  row.latitudeDegrees = *latitude;
  row.longitudeDegrees = *longitude;
  row.altitude = fields[4];
  row.latitudeText = HemisphereText(*latitude, 'N', 'S');
  row.longitudeText = HemisphereText(*longitude, 'E', 'W');
  return row;
}

// Week, seconds of week and GPS-UTC offset, each checked, and the clock status: a record
// without them, or whose clock is not "VALID" (an undated mark), has no time.
std::string TimeText(const std::vector<std::string>& fields) {
  if (fields.size() < 6 || fields[5] != "VALID") return {};
  const std::optional<int64_t> week = platform::ParseInteger(fields[0], 0, 0xFFFF);
  const std::optional<double> seconds =
      Number(fields[1], 0.0, static_cast<double>(kSecondsPerWeek));
  const std::optional<int64_t> offset = platform::ParseInteger(fields[4], -86400, 86400);
  if (!week || !seconds || !offset) return {};
  const CalendarTime time =
      GpsTimeToCalendar(static_cast<uint16_t>(*week), static_cast<int>(*offset), *seconds);
  // A time the calendar cannot take back (1980, or past the library's last year) is no time:
  // the picture pairing could never place it.
  if (!IsCalendarTime(time.year, time.month, time.day, time.hour, time.minute, time.seconds))
    return {};
  return FormatMarkTime(time);
}

}  // namespace

std::string HemisphereText(double degrees, char positive, char negative) {
  // Of the absolute value: the hemisphere letter carries the sign.
  const DmsParts parts = RoundedDmsParts(degrees, 6);
  return platform::Format("%c%d %d %s", degrees < 0 ? negative : positive, parts.degrees,
                          parts.minutes, parts.seconds.c_str());
}

MarkRow ReadMarkPosition(const std::string& line) {
  return PositionRow(BodyFields(line));
}

std::vector<MarkRow> ReadPpkResults(std::istream& file) {
  std::vector<MarkRow> rows;
  std::size_t positions = 0;
  std::size_t times = 0;
  std::string line;
  while (std::getline(file, line)) {
    if (platform::StartsWithNoCase(line, "#MARKPOSA,")) {
      const MarkRow row = ReadMarkPosition(line);
      if (positions < rows.size()) {
        // A time record came first: keep its time.
        const std::string time = rows[positions].utcTime;
        rows[positions] = row;
        rows[positions].utcTime = time;
      } else {
        rows.push_back(row);
      }
      ++positions;
    } else if (platform::StartsWithNoCase(line, "#MARKTIMEA,")) {
      const std::string time = TimeText(BodyFields(line));
      if (times < rows.size()) {
        rows[times].utcTime = time;
      } else {
        MarkRow row;
        row.utcTime = time;
        row.hasPosition = false;
        rows.push_back(row);
      }
      ++times;
    }
  }
  return rows;
}

CalendarTime GpsTimeToCalendar(uint16_t week, int utcOffset, double secondsOfWeek) {
  return GpsToCalendar(week, secondsOfWeek + utcOffset, 1000);
}

std::string FormatMarkTime(const CalendarTime& time) {
  return platform::Format("%04d:%02d:%02d %02d:%02d:%06.3f", time.year, time.month, time.day,
                          time.hour, time.minute, time.seconds);
}

std::optional<GpsWeekTime> CalendarToGpsTime(int day, int hour, int minute, double seconds,
                                             int year, int month) {
  return CalendarToGps(year, month, day, hour, minute, seconds);
}
