/*
 * Turns a finished MarkResult into text, either as one line in a chosen form or as a position and
 * time record pair. FormatResultLine picks among the LLH, GGA and ECEF formatters and gives
 * nothing for a mark without a position, whereas the record pair is written for such a mark too.
 * Both records start with FormatLogHeader and end through WithChecksum; the GGA line carries its
 * own XOR checksum. The Write functions only pass the finished bytes to the stream.
 */
#include "epochfit/MarkOutputForms.h"

#include <cmath>
#include <cstdint>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/gnss/GpsTime.h"

namespace {

using platform::Format;

// Both tables are indexed by SolutionClass and must keep its order. The second reverses
// ClassOfQuality: kNarrowFloat (2) gives quality 5.
constexpr const char* kClassNames[] = {"SINGLE", "PSRDIFF", "NARROW_FLOAT", "NARROW_INT"};
constexpr int kClassGgaQuality[] = {1, 2, 5, 4};

// Keeps the table lookups within bounds; a class outside 0 to 3 is reported as SINGLE.
int ClampedClass(int solutionClass) {
  return solutionClass >= 0 && solutionClass <= 3 ? solutionClass : 0;
}

// Time of day as printed with two decimals.
TimeOfDay PrintedTimeOfDay(double daySeconds) {
  // Rounding has to precede the split: split first, 59.996 s would print as 60.00.
  return RoundedTimeOfDay(daySeconds, 100);
}

// Whole degrees and minutes with seven decimals, rounded before the split for the same reason.
struct PrintedAngle {
  int64_t degrees;
  double minutes;
};

// The sign is dropped, so the caller must add the hemisphere letter. 29.99999999999 degrees rounds
// to 18000000000 units and gives 30 degrees 0 minutes, not 29 degrees 60.0000000 minutes.
PrintedAngle RoundedDegreesMinutes(double degrees) {
  constexpr int64_t kUnitsPerDegree = 600000000;  // 1e-7 minutes
  const int64_t units = std::llround(std::fabs(degrees) * 60.0 * 1e7);
  return {units / kUnitsPerDegree, static_cast<double>(units % kUnitsPerDegree) / 1e7};
}

// The CRC leaves out the leading '#' and stops before the '*'. The record must not be empty, since
// substr(1) would throw.
std::string WithChecksum(const std::string& record) {
  const uint32_t crc = Crc32(std::string_view(record).substr(1));
  return record + Format("*%08X\r\n", crc);
}

std::string FormatLlhLine(const MarkResult& mark) {
  const TimeOfDay t = PrintedTimeOfDay(mark.utcDaySeconds);
  return Format("%-5d,%02d%02d%05.2f, LAT = %12.9f  LON = %13.9f  H = %7.4f\r\n", mark.markNumber,
                t.hours, t.minutes, t.seconds, mark.latitude, mark.longitude, mark.height);
}

std::string FormatGgaLine(const MarkResult& mark) {
  const TimeOfDay t = PrintedTimeOfDay(mark.utcDaySeconds);
  const PrintedAngle lat = RoundedDegreesMinutes(mark.latitude);
  const PrintedAngle lon = RoundedDegreesMinutes(mark.longitude);
  // The height is ellipsoidal, so the undulation is subtracted to get the altitude GGA expects;
  // the two printed fields add up to the height again.
  const std::string sentence = Format(
      "$GNGGA,%02d%02d%05.2f,%02lld%010.7f,%c,%03lld%010.7f,%c,%d,%d,1.0,%.3f,M,%.3f,M,%.1f,",
      t.hours, t.minutes, t.seconds, static_cast<long long>(lat.degrees), lat.minutes,
      mark.latitude < 0.0 ? 'S' : 'N', static_cast<long long>(lon.degrees), lon.minutes,
      mark.longitude < 0.0 ? 'W' : 'E', kClassGgaQuality[ClampedClass(mark.solutionClass)],
      mark.satellites, mark.height - mark.undulation, mark.undulation, mark.age);
  // Everything between '$' and '*', the last comma included.
  uint8_t checksum = 0;
  for (size_t i = 1; i < sentence.size(); ++i) {
    checksum ^= static_cast<uint8_t>(sentence[i]);
  }
  return sentence + Format("*%02X\r\n", checksum);
}

std::string FormatEcefLine(const MarkResult& mark) {
  const double pi = 4.0 * std::atan(1.0);
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  // The angles are converted from degrees to radians for this call, while the height stays
  // ellipsoidal.
  GeodeticToEcef(mark.latitude * pi / 180.0, mark.longitude * pi / 180.0, mark.height, x, y, z);
  const TimeOfDay t = PrintedTimeOfDay(mark.utcDaySeconds);
  return Format("%-5d,%02d%02d%05.2f, X = %13.4lf  Y = %13.4lf  Z = %13.4lf\r\n", mark.markNumber,
                t.hours, t.minutes, t.seconds, x, y, z);
}

}  // namespace

std::string FormatLogHeader(std::string_view name, int week, double seconds,
                            std::string_view timeStatus) {
  // A string_view need not end in a null character, so each is printed with an explicit length.
  return Format("#%.*sA,COM%d,%d,%.1f,%.*s,%d,%.3f,%08x,%d,%d;", static_cast<int>(name.size()),
                name.data(), 2, 0, 0.0, static_cast<int>(timeStatus.size()), timeStatus.data(),
                week, seconds, 0u, 0, 1);
}

std::string FormatMarkPos(const MarkResult& mark) {
  std::string body;
  if (mark.computed) {
    body = Format(
        "%s,%s,%.11f,%.11f,%.4f,%.4f,WGS84,%.4f,%.4f,%.4f,\"%04d\",%.3f,0,%d,%d,%d,%d,0,0,0,0",
        "SOL_COMPUTED", kClassNames[ClampedClass(mark.solutionClass)], mark.latitude,
        mark.longitude, mark.height, 0.0, 0.1, 0.1, 0.2, 0, mark.age, mark.satellites,
        mark.satellites, mark.satellites, mark.satellites);
  } else {
    // The format matches the computed branch, so the record keeps the same number and order of
    // fields.
    body = Format(
        "%s,%s,%.11f,%.11f,%.4f,%.4f,WGS84,%.4f,%.4f,%.4f,\"%04d\",%.3f,0,%d,%d,%d,%d,0,0,0,0",
        "INSUFFICIENT_OBS", "NONE", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0, 0, 0, 0, 0);
  }
  return WithChecksum(FormatLogHeader("MARKPOS", mark.gpsWeek, mark.gpsSeconds) + body);
}

// The leap seconds are negated to give the UTC offset: 18 is written as -18. An undated mark still
// prints its week and seconds, and only the status words say that they mean nothing.
std::string FormatMarkTime(const MarkResult& mark) {
  return WithChecksum(FormatLogHeader("MARKTIME", mark.gpsWeek, mark.gpsSeconds,
                                      mark.dated ? "FREEWHEELING" : "UNKNOWN") +
                      Format("%d,%lf,0,0,%d,%s", mark.gpsWeek, mark.gpsSeconds, -mark.leapSeconds,
                             mark.dated ? "VALID" : "INVALID"));
}

std::string FormatResultLine(int format, const MarkResult& mark) {
  if (!mark.computed) {
    return {};
  }
  switch (format) {
    case kFormatLlh:
      return FormatLlhLine(mark);
    case kFormatGga:
      return FormatGgaLine(mark);
    case kFormatEcef:
      return FormatEcefLine(mark);
    // kFormatRecords also ends here with an empty line; that form goes through WriteMarkRecords.
    default:
      return {};
  }
}

void WriteMarkRecords(std::ostream& out, const MarkResult& mark) {
  const std::string position = FormatMarkPos(mark);
  const std::string time = FormatMarkTime(mark);
  out.write(position.data(), static_cast<std::streamsize>(position.size()));
  out.write(time.data(), static_cast<std::streamsize>(time.size()));
}

void WriteResultLine(std::ostream& out, int format, const MarkResult& mark) {
  const std::string line = FormatResultLine(format, mark);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}
