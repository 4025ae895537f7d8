#include "obsmill/CommandLine.h"

#include "obsmill/ConversionRun.h"
#include "obsmill/OutputNames.h"
#include "obsmill/StartTimeFromLog.h"
#include "stationdesk/core/gnss/CoordinateText.h"

#include <cmath>
#include <optional>

const char* const kObsmillUsage =
    "Usage: obsmill\n"
    "       obsmill <source> <save folder> [<receiver log> [<latitude> <longitude> <height>]]\n"
    "Without arguments the converter dialog opens. With them, converts a receiver binary log\n"
    "to RINEX 3.02 observation and navigation files in the save folder, without a window;\n"
    "with a receiver log as the third argument a source that is no receiver log is read as\n"
    "RTCM 3, dated by that log. Latitude and longitude (degrees) and height (metres) are the\n"
    "station's position.\n"
    "The environment variable STXID, when set, is added to the output names and is the MARKER\n"
    "NAME. Ends with 0 when observations were written, else 1.\n";

namespace {

constexpr size_t kMaxArgumentLength = 255;
constexpr double kPi = 3.141592653589793;

// One plain decimal number, as every typed value is read; within limit of zero when one is given.
std::optional<double> ArgumentNumber(const std::string& text, double limit = HUGE_VAL) {
  if (text.size() > kMaxArgumentLength) return std::nullopt;
  const std::optional<double> value = PlainNumber(text);
  if (!value || std::fabs(*value) > limit) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ConversionRequest> ReadCommandLine(
    const std::vector<std::string>& args,
    const std::function<std::optional<std::string>(const char*)>& getEnv, std::ostream& err) {
  if (args.size() < 3) {
    err << kObsmillUsage;
    return std::nullopt;
  }
  ConversionRequest request;
  request.sourcePath = args[1];
  request.saveFolder = args[2];
  if (request.sourcePath.size() > kMaxArgumentLength ||
      request.saveFolder.size() > kMaxArgumentLength) {
    err << "obsmill: a path is longer than 255 characters.\n";
    return std::nullopt;
  }
  request.stationName = StationNameFromPath(request.sourcePath);
  request.stxid = getEnv("STXID").value_or("");
  if (args.size() > 6) {
    // Degrees on the globe and metres: 95 degrees north is no station.
    const std::optional<double> lat = ArgumentNumber(args[4], 90);
    const std::optional<double> lon = ArgumentNumber(args[5], 180);
    const std::optional<double> height = ArgumentNumber(args[6]);
    if (!lat || !lon || !height) {
      err << "obsmill: latitude (-90 to 90), longitude (-180 to 180) and height must be decimal "
             "numbers.\n";
      return std::nullopt;
    }
    request.position = GeodeticPosition{*lat * kPi / 180.0, *lon * kPi / 180.0, *height};
  }
  return request;
}

int RunCommandLine(const std::vector<std::string>& args,
                   const std::function<std::optional<std::string>(const char*)>& getEnv,
                   std::ostream& err, const platform::Clock& clock) {
  std::optional<ConversionRequest> read = ReadCommandLine(args, getEnv, err);
  if (!read) return 1;
  ConversionRequest& request = *read;
  LeapSecondCarry leap;
  ConversionResult result = ConvertRecording(request, leap, nullptr, clock);
  if (result.code != 0 && args.size() > 3) {
    if (const std::optional<GpsWeekTime> start =
            ReadStartTimeFromLog(args[3], clock.SecondsSince1970())) {
      request.sourceFormat = SourceFormat::kRtcm3;
      request.startWeek = start->week;
      request.startSeconds = start->seconds;
    }
    result = ConvertRecording(request, leap, nullptr, clock);
  }
  if (result.code != 0) err << "obsmill: " << result.message << "\n";
  for (const std::string& note : result.notes) err << "obsmill: " << note << "\n";
  return result.code;
}
