#include "phototagger/TrajectoryCalls.h"

#include <cstdlib>
#include <optional>
#include <sstream>

#include "phototagger/PpkResults.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace {

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  for (std::string_view field : SplitFields(text, ',')) fields.emplace_back(field);
  return fields;
}

struct Point {
  double latitude = 0;
  double longitude = 0;
};

std::string Degrees(double value) {
  return platform::Format("%.12f", value);
}

// A GGA angle field (ddmm.mmmm or dddmm.mmmm) as degrees, when it is one of that range with
// minutes below 60 ("8999" is no latitude).
std::optional<double> GgaAngle(const std::string& field, double maximum) {
  const std::optional<double> degrees = DdmmTextToDegrees(field);
  if (!degrees || !(*degrees >= 0 && *degrees <= maximum)) return std::nullopt;
  return degrees;
}

}  // namespace

bool SendTrajectory(std::istream& file, const MapDatum& datum, const std::atomic<bool>& cancel,
                    const std::function<bool(const TrajectoryCall& call)>& send,
                    const std::function<void(TrajectoryProgress)>& progress) {
  file.seekg(0, std::ios::end);
  const long length = static_cast<long>(file.tellg());
  file.seekg(0);
  int markNumber = 1;
  int quality = 0;  // until the first GGA line
  bool havePoint = false;
  bool first = true;
  bool sentAny = false;
  Point current;
  const auto mapped = [&](double latitude, double longitude) {
    Point point;
    datum(latitude, longitude, point.latitude, point.longitude);
    return point;
  };
  std::string line;
  while (!cancel && std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (platform::StartsWithNoCase(line, "$GPGGA,")) {
      const auto fields = Fields(line);
      // A sentence without a position would draw a point at zero; one with no place on the
      // earth ("nan", "inf") would reach the map offsets.
      if (fields.size() < 7) continue;
      const std::optional<double> ggaLatitude = GgaAngle(fields[2], 90);
      const std::optional<double> ggaLongitude = GgaAngle(fields[4], 180);
      if (!ggaLatitude || !ggaLongitude) continue;
      double latitude = *ggaLatitude;
      double longitude = *ggaLongitude;
      if (!platform::EqualsNoCase(fields[3], "N")) latitude = -latitude;
      if (!platform::EqualsNoCase(fields[5], "E")) longitude = -longitude;
      quality = std::atoi(fields[6].c_str());
      current = mapped(latitude, longitude);
      havePoint = true;
    } else if (platform::StartsWithNoCase(line, "#MARKPOSA,")) {
      if (havePoint && !send({3,
                              {Degrees(current.longitude), Degrees(current.latitude),
                               platform::Format("PIC%d", markNumber)}}))
        return sentAny;
      ++markNumber;
      // A mark Epochfit could not position keeps its number and draws nothing. The result list
      // reads the same line through the same reader, so both refuse the same marks.
      const MarkRow mark = ReadMarkPosition(line);
      if (!mark.hasPosition) continue;
      current = mapped(mark.latitudeDegrees, mark.longitudeDegrees);
      havePoint = true;
    } else {
      continue;
    }
    const TrajectoryCall call =
        first ? TrajectoryCall{0, {Degrees(current.longitude), Degrees(current.latitude)}}
              : TrajectoryCall{1,
                               {Degrees(current.longitude), Degrees(current.latitude),
                                platform::Format("%d", quality)}};
    first = false;
    if (!send(call)) return sentAny;
    sentAny = true;
    if (progress) {
      const std::streamoff at = file.tellg();
      progress({at < 0 ? length : static_cast<long>(at), length});
    }
  }
  if (sentAny && !cancel) send({2, {}});
  return sentAny;
}
