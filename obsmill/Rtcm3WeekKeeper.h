#pragma once
// The GPS week of an RTCM 3 (or CMR) recording, which carries only times of week: the start week
// given by a receiver log (or the user), its half-week correction at the first epoch, and the
// step to the next week when the time of week wraps.

#include "obsmill/InputDecoderState.h"

#include <optional>

// Receiver text of an RTCM base by its type index (0-3), as the observation header names it.
const char* Rtcm3BaseTypeName(int index);

class Rtcm3WeekKeeper {
 public:
  // startSeconds: the seconds of week that go with startWeek, when known (a receiver log's
  // first message); they decide whether the first epoch lies in the week before or after.
  Rtcm3WeekKeeper(std::optional<int> startWeek, std::optional<double> startSeconds);

  // Before each frame: an unknown week becomes the start week, an unknown time the start seconds.
  void BeforeFrame(InputDecoderState& state) const;
  // After each complete epoch.
  void AfterEpoch(InputDecoderState& state);

 private:
  std::optional<int> startWeek_;
  std::optional<double> startSeconds_;
  bool firstEpochDone_ = false;
  double lastEpochSeconds_ = -1.0;
};
