#include "phototagger/TrajectoryCalls.h"

#include <cstdlib>
#include <sstream>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  std::stringstream parts(text);
  std::string field;
  while (std::getline(parts, field, ',')) fields.push_back(field);
  return fields;
}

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
    if (platform::StartsWithNoCase(line, "$GPGGA,")) {
      const auto fields = Fields(line);
      // A sentence without a position would draw a point at zero.
      if (fields.size() < 7 || fields[2].empty() || fields[4].empty()) continue;
      double latitude = DdmmToDegrees(std::atof(fields[2].c_str()));
      double longitude = DdmmToDegrees(std::atof(fields[4].c_str()));
      if (!platform::EqualsNoCase(fields[3], "N")) latitude = -latitude;
      if (!platform::EqualsNoCase(fields[5], "E")) longitude = -longitude;
      quality = std::atoi(fields[6].c_str());
      current = mapped(latitude, longitude);
      havePoint = true;
    } else if (platform::StartsWithNoCase(line, "#MARKPOSA,")) {
      const std::size_t semicolon = line.find(';');
      const auto fields =
          Fields(semicolon == std::string::npos ? std::string() : line.substr(semicolon + 1));
      if (havePoint && !send({3,
                              {Degrees(current.longitude), Degrees(current.latitude),
                               platform::Format("PIC%d", markNumber)}}))
        return sentAny;
      ++markNumber;
      // A mark Epochfit could not position keeps its number and draws nothing.
      if (fields.size() < 4 || fields[0] != "SOL_COMPUTED") continue;
      current = mapped(std::atof(fields[2].c_str()), std::atof(fields[3].c_str()));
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
