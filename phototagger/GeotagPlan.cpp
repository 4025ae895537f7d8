/*
 * Checks that pictures and marks fit together by time, and turns one pair into the tool's argument
 * list. Both kinds of time become seconds since the same origin, so CheckGeotag can subtract them,
 * while SplitMarkUtcTime cuts the mark's text into the pieces that BuildTagArguments writes.
 * Height text is made in one place, TaggedHeightText, so tag and table agree. The functions share
 * no state and report unreadable times as nullopt.
 */
#include "phototagger/GeotagPlan.h"

#include <cmath>
#include <cstdio>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GpsTime.h"

namespace {

constexpr double kAllowedDifference = 2.0;

}  // namespace

// The scan stops after the sixth number, so text after the seconds is ignored: "2013:10:09
// 16:04:44.250" counts as second 44.
std::optional<long long> PictureTime(const std::string& captureTime) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(captureTime.c_str(), "%04d:%02d:%02d %02d:%02d:%02d", &year, &month, &day, &hour,
                  &minute, &second) != 6)
    return std::nullopt;
  // A picture's 30 February or hour 25 is no time, never the next day's.
  if (!IsCalendarTime(year, month, day, hour, minute, second)) return std::nullopt;
  const auto time = CalendarToGpsTime(day, hour, minute, second, year, month);
  if (!time) return std::nullopt;
  return time->WeekStartSinceOrigin() + static_cast<long long>(time->seconds);
}

// Unlike PictureTime it keeps the fraction, so a mark at 44.250 lies a quarter of a second after a
// picture time of 44.
std::optional<double> MarkTime(const std::string& utcTime) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  float seconds = 0;
  if (std::sscanf(utcTime.c_str(), "%04d:%02d:%02d %02d:%02d:%f", &year, &month, &day, &hour,
                  &minute, &seconds) != 6)
    return std::nullopt;
  if (!IsCalendarTime(year, month, day, hour, minute, seconds)) return std::nullopt;
  const auto time = CalendarToGpsTime(day, hour, minute, seconds, year, month);
  if (!time) return std::nullopt;
  return static_cast<double>(time->WeekStartSinceOrigin()) + time->seconds;
}

GeotagCheck CheckGeotag(const std::vector<PictureItem>& pictures,
                        const std::vector<MarkRow>& marks) {
  GeotagCheck check;
  // Unequal counts leave no way to pair by position, so the check ends here with no warnings and
  // tickedPictures still 0.
  if (pictures.size() != marks.size()) {
    check.result = -1;
    check.message = platform::Format(
        "Picture quantity does not match with Event Mark quantity. (Selected Picture:%d, Selected "
        "Event Mark:%d).",
        static_cast<int>(pictures.size()), static_cast<int>(marks.size()));
    return check;
  }
  check.tickedPictures = static_cast<int>(pictures.size());
  // Intervals are compared, not the times themselves, so a constant difference between camera
  // clock and UTC cancels out. The loop starts at 1 because each step looks back one row; a single
  // pair or none gives result 0.
  for (std::size_t i = 1; i < pictures.size(); ++i) {
    const auto pictureBefore = PictureTime(pictures[i - 1].CaptureTime);
    const auto picture = PictureTime(pictures[i].CaptureTime);
    const auto markBefore = MarkTime(marks[i - 1].utcTime);
    const auto mark = MarkTime(marks[i].utcTime);
    // An unknown time on either side says nothing about this interval.
    if (!pictureBefore || !picture || !markBefore || !mark) continue;
    const long long pictureInterval = *picture - *pictureBefore;
    const auto markInterval = static_cast<float>(*mark - *markBefore);
    // Pictures 10 s apart against marks 12.5 s apart differ by 2.5 and give a warning; marks 12 s
    // apart differ by exactly 2.0 and pass.
    if (std::fabs(markInterval - static_cast<double>(pictureInterval)) > kAllowedDifference) {
      check.warnings.push_back(
          {pictures[i - 1].FileName + "--" + pictures[i].FileName, pictureInterval, markInterval});
      // The loop goes on after a mismatch, so the warnings list every differing interval, not just
      // the first.
      check.result = -2;
    }
  }
  return check;
}

std::optional<MarkUtcParts> SplitMarkUtcTime(const std::string& utcTime) {
  const std::size_t blank = utcTime.find(' ');
  // The blank in MarkTime's scan format also matches no blank at all, so a time can be readable
  // and still have nowhere to split.
  if (!MarkTime(utcTime) || blank == std::string::npos) return std::nullopt;
  const std::size_t point = utcTime.find('.', blank);
  MarkUtcParts parts;
  parts.date = utcTime.substr(0, blank);
  // For "2013:10:09 16:04:44.250" the blank is at 10 and the point at 19, so 19 - 10 - 1 = 8
  // characters give "16:04:44". Without a point the rest of the text is the time and the fraction
  // becomes "0".
  parts.time = utcTime.substr(blank + 1, point == std::string::npos ? point : point - blank - 1);
  parts.fraction = point == std::string::npos ? "0" : utcTime.substr(point + 1);
  return parts;
}

std::string TaggedHeightText(const std::string& altitude, double offset) {
  // A zero offset returns the record's own digits untouched: "12.5" stays "12.5", while an offset
  // of 1.25 gives "13.750".
  if (offset == 0) return altitude;
  return platform::Format("%.3f", std::atof(altitude.c_str()) + offset);
}

std::vector<std::string> BuildTagArguments(const std::string& toolPath, const GeotagPair& pair,
                                           const std::string& heightText,
                                           const std::string& copyPath, bool replaceCaptureTime) {
  const MarkRow& mark = pair.mark;
  const std::string latitudeRef =
      !mark.latitudeText.empty() && mark.latitudeText[0] == 'N' ? "North" : "South";
  const std::string longitudeRef =
      !mark.longitudeText.empty() && mark.longitudeText[0] == 'W' ? "West" : "East";
  const std::string latitude = mark.latitudeText.empty() ? "" : mark.latitudeText.substr(1);
  const std::string longitude = mark.longitudeText.empty() ? "" : mark.longitudeText.substr(1);
  // The sign moves from the value into the reference: "-12.345" is sent as altitude "12.345" with
  // reference 1, and "12.345" with reference 0.
  const bool below = !heightText.empty() && heightText[0] == '-';
  const std::string magnitude = below ? heightText.substr(1) : heightText;
  // The GPS group describes the mark's fix alone: whatever the old fix left there (its time, the
  // image direction, the satellites, the datum) goes first.
  std::vector<std::string> arguments = {
      toolPath,
      "-c",
      "%d %d %f",
      "-GPS:all=",
      "-EXIF:GPSLatitudeRef=" + latitudeRef,
      "-EXIF:GPSLongitudeRef=" + longitudeRef,
      "-EXIF:GPSLatitude=" + latitude,
      "-EXIF:GPSLongitude=" + longitude,
      "-EXIF:GPSAltitude=" + magnitude,
      std::string("-EXIF:GPSAltitudeRef#=") + (below ? "1" : "0")};
  const std::optional<MarkUtcParts> utc = SplitMarkUtcTime(mark.utcTime);
  // With an unreadable mark time no date or time is added, and the picture's old ones are already
  // cleared with the rest of the GPS group.
  if (utc) {
    arguments.push_back("-EXIF:GPSDateStamp=" + utc->date);
    arguments.push_back("-EXIF:GPSTimeStamp=" + utc->time + "." + utc->fraction);
  }
  if (replaceCaptureTime) {
    arguments.push_back("-DateTimeOriginal=" + mark.utcTime);
    // The capture time is now UTC: its offset and its fraction of a second say so too (the
    // other two offsets belong to the modify and digitize times, which keep their own).
    arguments.push_back("-EXIF:OffsetTimeOriginal=" + std::string(utc ? "+00:00" : ""));
    // An empty value makes ExifTool delete the tag, so without a readable UTC time neither an old
    // offset nor an old fraction stays behind.
    arguments.push_back("-EXIF:SubSecTimeOriginal=" + (utc ? utc->fraction : std::string()));
  }
  arguments.push_back(copyPath);
  return arguments;
}

std::string MarksOnlyTable(const std::vector<MarkRow>& marks, double heightOffset) {
  std::string table;
  for (const MarkRow& mark : marks) {
    table += platform::Format("%s\t%s\t%s\t%s\r\n", mark.latitude.c_str(), mark.longitude.c_str(),
                              TaggedHeightText(mark.altitude, heightOffset).c_str(),
                              mark.posType.c_str());
  }
  return table;
}
