#include "phototagger/TrajectoryCalls.h"

#include <optional>
#include <sstream>

#include "phototagger/PpkResults.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GgaSentence.h"

namespace {

struct Point {
  double latitude = 0;
  double longitude = 0;
};

std::string Degrees(double value) {
  return platform::Format("%.12f", value);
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
    // A sentence is found where it starts: binary bytes a recording holds before it on its line
    // cost it nothing, as in Epochfit's reading of the same file.
    const bool markLine = platform::StartsWithNoCase(line, "#MARKPOSA,");
    if (!markLine && IsGgaText(line)) {
      // The suite's one GGA reader: a sentence Epochfit would not use (no position, an angle
      // off the globe, "nan") draws no point.
      const std::optional<GgaFix> fix = ParseGgaLine(line);
      if (!fix) continue;
      quality = fix->quality;
      current = mapped(fix->latitude, fix->longitude);
      havePoint = true;
    } else if (markLine) {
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
