#pragma once
// The GGA file read forward once, line by line, with a look-ahead of the lines not consumed yet.
// Each usable GGA line becomes an epoch on one continuous time line: times of day are unwrapped
// along the file, the first one placed within 12 h of an anchor.

#include <cstddef>
#include <deque>
#include <istream>
#include <optional>
#include <string>

#include "epochfit/MarkRecords.h"

class CGgaTrack {
 public:
  struct Line {
    std::string text;  // as read, with its own line end
    std::optional<EpochRecord> epoch;
  };

  // anchorTime: an instant on the time line near the track's start, as seconds from a midnight.
  CGgaTrack(std::istream& file, double anchorTime);

  // The index-th line not consumed yet, read as needed; null past the end of the file.
  const Line* Peek(size_t index);
  void Pop();

 private:
  bool ReadLine();
  double Unwrap(double daySeconds);

  std::istream& file_;
  std::deque<Line> ahead_;
  double anchorTime_;
  std::optional<double> lastDaySeconds_;
  double lastTrackTime_ = 0.0;
};
