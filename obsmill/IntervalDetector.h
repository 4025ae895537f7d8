#pragma once
// Detects the observation interval from the gaps of the first epochs and, for a chosen
// interval, decides which epochs to keep.

#include <array>
#include <optional>

class IntervalDetector {
 public:
  // Chosen interval R: 0 keep every epoch; none: detect only; a positive value: detect and
  // decimate to R where it is a multiple of the detected interval.
  explicit IntervalDetector(std::optional<double> chosenInterval) : chosen_(chosenInterval) {}

  struct Verdict {
    bool keep = true;
    bool restartFile = false;  // a chosen interval took over: the file starts again here
  };

  // t: this epoch (seconds since the GPS origin); last: the last written epoch, when there is
  // one; secondsOfMinute: this epoch's seconds of the minute, in hundredths.
  Verdict Consider(double t, std::optional<double> last, double secondsOfMinute);

  double Interval() const { return interval_; }
  bool Deciding() const { return Decimates() && !decided_; }

 private:
  static double RoundHundredths(double value);
  bool KeepsEveryEpoch() const { return chosen_ == 0.0; }
  bool Decimates() const { return chosen_ && *chosen_ > 0.0; }
  void Decide(double gap);

  std::optional<double> chosen_;
  int counter_ = 0;
  std::array<double, 11> gaps_{};  // counter values 10-20
  double interval_ = 0.0;
  bool decided_ = false;
  bool restartPending_ = false;
};
