/*
 * Turns a GGA stream into a queue of lines, each with an epoch if it parses. Peek fills the queue
 * on demand and Pop drops its front, so lines looked at ahead are not read from the stream twice.
 */
#include "epochfit/CGgaTrack.h"

#include <cmath>

#include "stationdesk/core/gnss/GgaSentence.h"
#include "stationdesk/core/gnss/GpsTime.h"

CGgaTrack::CGgaTrack(std::istream& file, double anchorTime)
    : file_(file), anchorTime_(anchorTime) {}

const CGgaTrack::Line* CGgaTrack::Peek(size_t index) {
  while (ahead_.size() <= index) {
    if (!ReadLine()) {
      return nullptr;
    }
  }
  return &ahead_[index];
}

void CGgaTrack::Pop() {
  if (!ahead_.empty()) {
    ahead_.pop_front();
  }
}

bool CGgaTrack::ReadLine() {
  Line line;
  if (!std::getline(file_, line.text)) {
    return false;
  }
  // getline reaches the end of the file only on a last line without a newline, so the text keeps
  // exactly the line end it had.
  if (!file_.eof()) {
    line.text.push_back('\n');
  }
  if (const std::optional<GgaFix> fix = ParseGgaLine(line.text)) {
    EpochRecord epoch;
    epoch.solutionClass = fix->quality;
    epoch.satellites = fix->satellites;
    epoch.utcDaySeconds = fix->utcDaySeconds;
    epoch.trackTime = Unwrap(fix->utcDaySeconds);
    epoch.latitude = fix->latitude;
    epoch.longitude = fix->longitude;
    epoch.height = fix->altitude + fix->undulation;
    epoch.undulation = fix->undulation;
    epoch.age = fix->age;
    line.epoch = epoch;
  }
  ahead_.push_back(std::move(line));
  return true;
}

// A time of day more than 12 h before the previous one is on the next day.
double CGgaTrack::Unwrap(double daySeconds) {
  const double reference = lastDaySeconds_ ? lastTrackTime_ : anchorTime_;
  const double referenceDaySeconds =
      lastDaySeconds_ ? *lastDaySeconds_ : anchorTime_ - OnDayOf(anchorTime_, 0.0);
  // With a previous time of day of 86399, a new one of 1 adds 2 s instead of going back a day.
  lastTrackTime_ = reference + DayTimeDifference(daySeconds, referenceDaySeconds);
  lastDaySeconds_ = daySeconds;
  return lastTrackTime_;
}
