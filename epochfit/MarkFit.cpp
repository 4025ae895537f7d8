/*
 * Works out where an event mark lies from the track epochs around it. FitMark reduces the window
 * to usable epochs at distinct times, then either copies an epoch that coincides with the mark or
 * requires epochs on both sides that lie close enough together. What passes goes to SolveFit, as a
 * parabola when three or more epochs remain and otherwise as a straight line, with the nearest
 * epoch's position as the last resort. Class, satellites, age and undulation are picked from the
 * epochs, not fitted.
 */
#include "epochfit/MarkFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "epochfit/CPowerMatrix.h"

namespace {

// Which of two epochs at one time is kept: RTK fixed, float, differential, single, others.
int QualityRank(int quality) {
  // The quality numbers do not rise with precision: 4 has to beat 5, while 5 has to beat 2, so
  // they cannot be compared directly.
  switch (quality) {
    case 4:
      return 4;
    case 5:
      return 3;
    case 2:
      return 2;
    case 1:
      return 1;
    default:
      return 0;
  }
}

// Window order is kept, because a better duplicate overwrites the kept one in place. At equal rank
// the earlier epoch stays. A quality such as 6 ranks lowest but is still used when nothing else
// shares its time.
std::vector<EpochRecord> UsedDistinctEpochs(const std::vector<EpochRecord>& window) {
  std::vector<EpochRecord> kept;
  for (const EpochRecord& epoch : window) {
    if (epoch.solutionClass == 0) {
      continue;
    }
    auto same = std::find_if(kept.begin(), kept.end(), [&epoch](const EpochRecord& k) {
      return std::fabs(k.trackTime - epoch.trackTime) < kDuplicateEpochSeconds;
    });
    if (same == kept.end()) {
      kept.push_back(epoch);
    } else if (QualityRank(epoch.solutionClass) > QualityRank(same->solutionClass)) {
      *same = epoch;
    }
  }
  return kept;
}

// The track's smallest step between two epochs; none with fewer than two distinct times.
std::optional<double> SmallestInterval(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::optional<double> smallest;
  for (size_t i = 1; i < times.size(); ++i) {
    const double gap = times[i] - times[i - 1];
    if (gap > 0.0 && (!smallest || gap < *smallest)) {
      smallest = gap;
    }
  }
  return smallest;
}

// Qualities without a class are not counted; if no epoch has one, the result is kSingle. Two float
// and two fixed epochs give kNarrowInt.
int MajorityClass(const std::vector<EpochRecord>& used) {
  std::array<int, 4> counts{};
  for (const EpochRecord& epoch : used) {
    const int cls = ClassOfQuality(epoch.solutionClass);
    if (cls >= 0) {
      ++counts[cls];
    }
  }
  int winner = kSingle;
  int best = 0;
  for (int cls = 0; cls < 4; ++cls) {
    if (counts[cls] > 0 && counts[cls] >= best) {  // a tie goes to the later class
      best = counts[cls];
      winner = cls;
    }
  }
  return winner;
}

FitOutcome FromEpoch(const EpochRecord& epoch) {
  FitOutcome outcome;
  outcome.computed = true;
  outcome.latitude = epoch.latitude;
  outcome.longitude = epoch.longitude;
  outcome.height = epoch.height;
  // A quality without a class gives -1, which is raised to 0 (kSingle) here.
  outcome.solutionClass = std::max(ClassOfQuality(epoch.solutionClass), 0);
  outcome.satellites = epoch.satellites;
  outcome.age = epoch.age;
  outcome.undulation = epoch.undulation;
  return outcome;
}

// Longitudes on one side of the reference, so that a window across 180 degrees stays whole.
double Unwrapped(double longitude, double reference) {
  if (longitude - reference > 180.0) {
    return longitude - 360.0;
  }
  if (longitude - reference < -180.0) {
    return longitude + 360.0;
  }
  return longitude;
}

// Brings a fitted value back into -180 up to but not including 180. With a reference of 179.9999,
// an epoch at -179.9999 is unwrapped to 180.0001, and a fit of 180.00005 comes back as -179.99995.
double NormalisedLongitude(double longitude) {
  if (longitude >= 180.0) {
    return longitude - 360.0;
  }
  if (longitude < -180.0) {
    return longitude + 360.0;
  }
  return longitude;
}

struct Fitted {
  double latitude;
  double longitude;
  double height;
};

// x = (A'WA)^-1 A'W y for latitude, longitude and height; the constant term is the value at the
// mark, since the design is centred on the mark time. Values are taken relative to the first
// epoch, which only changes the rounding.
std::optional<Fitted> SolveFit(const std::vector<EpochRecord>& used, double markTime,
                               bool quadratic) {
  const int n = static_cast<int>(used.size());
  const int terms = quadratic ? 3 : 2;
  CPowerMatrix design;
  CPowerMatrix weights;
  CPowerMatrix values;
  design.Zeros(n, terms);
  weights.Zeros(n, n);
  values.Zeros(n, 3);
  const EpochRecord& reference = used.front();
  for (int i = 0; i < n; ++i) {
    const EpochRecord& epoch = used[i];
    const double dt = markTime - epoch.trackTime;  // positive before the mark
    if (quadratic) {
      design.SetAt(i, 0, dt * dt);
    }
    design.SetAt(i, terms - 2, dt);
    design.SetAt(i, terms - 1, 1.0);
    // Nearer epochs weigh more, and in the parabola an epoch that is not RTK fixed counts a third
    // as much: at 0.5 s, 1/5 against 1/15. The straight line treats all qualities alike. FitMark
    // has already returned for a mark on an epoch, so dt is not zero here.
    const double factor = !quadratic || epoch.solutionClass == 4 ? 10.0 : 30.0;
    weights.SetAt(i, i, 1.0 / std::fabs(factor * dt));
    values.SetAt(i, 0, epoch.latitude - reference.latitude);
    values.SetAt(i, 1, Unwrapped(epoch.longitude, reference.longitude) - reference.longitude);
    values.SetAt(i, 2, epoch.height - reference.height);
  }
  const CPowerMatrix weightedTranspose = design.Transpose() * weights;
  const CPowerMatrix inverse = (weightedTranspose * design).Inverse(kRelativePivotLimit);
  if (inverse.GetData() == nullptr) {
    return std::nullopt;
  }
  const CPowerMatrix solution = inverse * (weightedTranspose * values);
  // The solution has one row per term and three columns, stored row by row. For a parabola the
  // constant terms are elements 6, 7 and 8.
  const double* x = solution.GetData();
  const int constantRow = terms - 1;
  Fitted fitted{reference.latitude + x[constantRow * 3 + 0],
                NormalisedLongitude(reference.longitude + x[constantRow * 3 + 1]),
                reference.height + x[constantRow * 3 + 2]};
  if (!std::isfinite(fitted.latitude) || !std::isfinite(fitted.longitude) ||
      !std::isfinite(fitted.height)) {
    return std::nullopt;
  }
  return fitted;
}

const EpochRecord& NearestEpoch(const std::vector<EpochRecord>& used, double markTime) {
  return *std::min_element(
      used.begin(), used.end(), [markTime](const EpochRecord& a, const EpochRecord& b) {
        return std::fabs(markTime - a.trackTime) < std::fabs(markTime - b.trackTime);
      });
}

}  // namespace

int ClassOfQuality(int quality) {
  switch (quality) {
    case 1:
      return kSingle;
    case 2:
      return kPsrDiff;
    case 5:
      return kNarrowFloat;
    case 4:
      return kNarrowInt;
    default:
      return -1;
  }
}

FitOutcome FitMark(const std::vector<EpochRecord>& window, double markTime) {
  std::vector<EpochRecord> used = UsedDistinctEpochs(window);
  if (used.empty()) {
    return {};
  }
  const EpochRecord& nearest = NearestEpoch(used, markTime);
  // This exit must come before the fit, whose weights divide by the time distance.
  if (std::fabs(markTime - nearest.trackTime) < kOnEpochSeconds) {
    return FromEpoch(nearest);
  }

  std::optional<double> before;
  std::optional<double> after;
  std::vector<double> times;
  for (const EpochRecord& epoch : used) {
    times.push_back(epoch.trackTime);
    if (epoch.trackTime <= markTime && (!before || epoch.trackTime > *before)) {
      before = epoch.trackTime;
    }
    if (epoch.trackTime > markTime && (!after || epoch.trackTime < *after)) {
      after = epoch.trackTime;
    }
  }
  const std::optional<double> interval = SmallestInterval(times);
  // A 0.2 s track keeps the 3 s minimum; a 5 s track gets a reach of 15 s.
  const double reach =
      interval ? std::max(kMinimumReachSeconds, kReachIntervals * *interval) : kMinimumReachSeconds;
  if (!before || !after || *after - *before > reach) {
    return {};
  }
  // The epochs on either side of the mark are at most one reach apart, so both survive this and at
  // least two epochs remain for the lines below.
  std::erase_if(used, [markTime, reach](const EpochRecord& epoch) {
    return std::fabs(markTime - epoch.trackTime) > reach;
  });

  FitOutcome outcome;
  outcome.computed = true;
  outcome.solutionClass = MajorityClass(used);
  const EpochRecord& middle = used[used.size() / 2];
  outcome.satellites = middle.satellites;
  outcome.age = middle.age;
  outcome.undulation = used.back().undulation;

  // A parabola has three unknowns and so needs three epochs. With two, this first call is already
  // the straight line, and a retry would change nothing.
  std::optional<Fitted> fitted = SolveFit(used, markTime, used.size() >= 3);
  if (!fitted && used.size() >= 3) {
    fitted = SolveFit(used, markTime, false);
  }
  if (!fitted) {
    // Searched again because erase_if may have moved the elements that nearest refers to.
    const EpochRecord& fallback = NearestEpoch(used, markTime);
    fitted = Fitted{fallback.latitude, fallback.longitude, fallback.height};
  }
  outcome.latitude = fitted->latitude;
  outcome.longitude = fitted->longitude;
  outcome.height = fitted->height;
  return outcome;
}
