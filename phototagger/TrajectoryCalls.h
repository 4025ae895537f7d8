#pragma once
// The track of result.ppk as the trajectory map's page calls: the GGA points and the marks in
// file order, each position in the map's datum, longitude first.

#include <atomic>
#include <functional>
#include <istream>
#include <string>
#include <vector>

struct TrajectoryCall {
  int function = 0;  // 0 fitTheCurrent, 1 addDot2, 2 finishDotPos, 3 markSelectPoint
  std::vector<std::string> arguments;
};

inline constexpr const char* kTrajectoryFunctions[] = {"fitTheCurrent", "addDot2", "finishDotPos",
                                                       "markSelectPoint"};

// Converts a WGS-84 position (degrees) to the map's datum.
using MapDatum = std::function<void(double latitude, double longitude, double& outLatitude,
                                    double& outLongitude)>;

struct TrajectoryProgress {
  long position = 0;
  long length = 0;
};

// Calls send for each page call, in order, until the file ends or cancel is set; send returns
// false to stop. progress (when given) follows each drawn line. True when at least one point was
// sent (then finishDotPos was sent too, unless cancelled).
bool SendTrajectory(std::istream& file, const MapDatum& datum, const std::atomic<bool>& cancel,
                    const std::function<bool(const TrajectoryCall& call)>& send,
                    const std::function<void(TrajectoryProgress)>& progress = {});
