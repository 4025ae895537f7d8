#pragma once
// The average of a run of GGA fixes: the ECEF mean when the fixes lie close together, else the
// mean of the centres of a sliding window of the 100 fixes nearest the mean.

#include <cstddef>
#include <string>
#include <vector>

// _PAS_: one fix and what the average fills in.
struct PositionSample {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  double height = 0;     // the fix's height (above the geoid)
  double undulation = 0;
  double x = 0, y = 0, z = 0;
  int index = 0;
  double squaredDistance = 0;
};

struct AveragedPosition {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  double height = 0;     // above the geoid, as the fixes give it
  bool windowed = false;
  size_t centres = 0;  // window centres averaged (0 on the direct path)
};

inline constexpr size_t kAveragingWindow = 100;

// The output edit's text: 0 "%.12f %.12f %.3f", 1 the same in DDmm.mm, 2 degrees, minutes and
// seconds with the sign in front.
std::string AveragedPositionText(int format, const AveragedPosition& position);
// The command of "fix position".
std::string FixPositionCommand(const AveragedPosition& position);

// maxDeviation: the spread (metres) below which the ECEF mean is taken directly. Empty samples
// give a zero result.
AveragedPosition ComputeAverage(std::vector<PositionSample>& samples, double maxDeviation);
