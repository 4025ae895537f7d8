#pragma once
// The weighted least-squares fit of one mark's position over the GGA epochs around it.

#include <vector>

#include "epochfit/MarkRecords.h"

struct FitOutcome {
  bool computed = false;
  double latitude = 0.0;
  double longitude = 0.0;
  double height = 0.0;
  int solutionClass = kSingle;
  int satellites = 0;
  double age = 0.0;
  double undulation = 0.0;
};

// Epochs within this of one another are one epoch (duplicate sentences, rounded times).
inline constexpr double kDuplicateEpochSeconds = 1e-3;
// A mark this close to an epoch takes that epoch's values.
inline constexpr double kOnEpochSeconds = 1e-6;
// An epoch comes after a mark only when it is later by more than that: a GGA text and a RINEX
// epoch of one instant reach their times by different roundings (0.2 s is no binary fraction).
inline bool EpochAfterMark(double epochTime, double markTime) {
  return epochTime - markTime >= kOnEpochSeconds;
}
// The smallest bound on the distance of the epochs used, in seconds; it grows with the track's
// own interval so that slow tracks keep their marks.
inline constexpr double kMinimumReachSeconds = 3.0;
inline constexpr double kReachIntervals = 3.0;
// A normal matrix whose pivot falls to this fraction of its largest element is singular.
inline constexpr double kRelativePivotLimit = 1e-12;

// window: the mark's epochs in file order (slot 0 oldest); markTime on the epochs' trackTime
// line. Not computed unless the mark lies between two used epochs (or on one) that are no further
// apart than the reach.
FitOutcome FitMark(const std::vector<EpochRecord>& window, double markTime);

// Class index of a GGA fix quality (1, 2, 5, 4 give 0..3); -1 for the others.
int ClassOfQuality(int quality);
