// The trajectory map's page calls made of a result file (GGA track and marks). The input's first
// byte picks the map's datum shift (automatic, never, always), the rest is the file. The calls
// come in the page's order (one fitTheCurrent first, one finishDotPos last), each with its own
// number of arguments, and every coordinate drawn is a finite position on the globe.

#include "phototagger/TrajectoryCalls.h"
#include "stationdesk/views/MapOffsets.h"
#include "stationdesk/views/ScriptCall.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

double Number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  fuzz::Check(!text.empty() && *end == '\0', "a coordinate argument is one number");
  return value;
}

void CheckCall(const TrajectoryCall& call, size_t index) {
  constexpr size_t kArguments[] = {2, 3, 0, 3};
  fuzz::Check(call.function >= 0 && call.function <= 3 &&
                  call.arguments.size() == kArguments[call.function],
              "a page call has its function's arguments");
  fuzz::Check((call.function == 0) == (index == 0), "the first call and only it fits the map");
  if (call.function == 2) return;
  const double longitude = Number(call.arguments[0]);
  const double latitude = Number(call.arguments[1]);
  fuzz::Check(std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90 &&
                  std::fabs(longitude) <= 180,
              "a drawn position is finite and on the globe");
  fuzz::Check(BuildScriptCall(kTrajectoryFunctions[call.function], call.arguments).has_value(),
              "a page call becomes a script");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Gcj02Mode mode = static_cast<Gcj02Mode>(data[0] % 3);
  std::istringstream file(std::string(fuzz::Text(data + 1, size - 1)));
  const MapDatum datum = [mode](double lat, double lon, double& outLat, double& outLon) {
    WgsToGcj02(mode, nullptr, lat, lon, outLat, outLon);
  };
  const std::atomic<bool> cancel{false};
  size_t calls = 0;
  bool finished = false;
  const bool sent = SendTrajectory(file, datum, cancel, [&](const TrajectoryCall& call) {
    fuzz::Check(!finished, "nothing follows finishDotPos");
    CheckCall(call, calls++);
    finished = call.function == 2;
    return true;
  });
  fuzz::Check(sent == finished, "a track that drew points is finished, and only such a track");
  return 0;
}
