#include "obsmill/IntervalDetector.h"

#include <cmath>

namespace {
constexpr int kFirstGapCounter = 10;
constexpr int kLastGapCounter = 20;
}  // namespace

double IntervalDetector::RoundHundredths(double value) {
  return std::round(value * 100.0) / 100.0;
}

void IntervalDetector::Decide(double gap) {
  if (std::fabs(interval_) < 1e-4) {
    interval_ = gap;
    const double latest = gaps_[kLastGapCounter - 1 - kFirstGapCounter];
    int nearGap = 0;
    int nearLatest = 0;
    for (int i = 0; i < kLastGapCounter - kFirstGapCounter; ++i) {
      if (std::fabs(gaps_[i] - gap) < 0.001) ++nearGap;
      if (std::fabs(gaps_[i] - latest) < 0.001) ++nearLatest;
    }
    if (nearGap < nearLatest) interval_ = latest;
  }
  if (!decided_ && Decimates() && *chosen_ > interval_ && interval_ > 0 &&
      std::fmod(*chosen_ * 100.0, interval_ * 100.0) == 0.0) {
    interval_ = *chosen_;
    restartPending_ = true;
  }
  decided_ = true;
}

IntervalDetector::Verdict IntervalDetector::Consider(double t, std::optional<double> last,
                                                     double secondsOfMinute) {
  Verdict verdict;
  if (KeepsEveryEpoch()) return verdict;
  const bool counting = std::fabs(interval_) < 1e-4;
  if (counting && last && counter_ >= kFirstGapCounter && counter_ <= kLastGapCounter) {
    gaps_[counter_ - kFirstGapCounter] = RoundHundredths(t - *last);
  }
  if (last && counter_ > kLastGapCounter) {
    Decide(RoundHundredths(t - *last));
    // Only a chosen interval drops epochs; the automatic one only reports what it found.
    if (Decimates() && interval_ > 1e-4) {
      const double r = std::fmod(secondsOfMinute, interval_);
      if (r > 1e-4 && std::fabs(r - interval_) > 1e-4) {
        verdict.keep = false;
        return verdict;
      }
    }
    if (restartPending_) {
      verdict.restartFile = true;
      restartPending_ = false;
    }
  }
  if (std::fabs(interval_) < 1e-4) ++counter_;
  return verdict;
}
