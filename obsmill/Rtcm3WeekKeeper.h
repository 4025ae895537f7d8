#pragma once
// The GPS week of an RTCM 3 (or CMR) recording, which carries only times of week: each epoch's
// time of week is placed in the week that puts it nearest the time already known (the start
// time a receiver log or the user gives, then the last epoch), backwards as well as forwards,
// so that one message late or early, or one system stamped a few seconds apart, never moves
// the week of the messages after it.

#include "obsmill/InputDecoderState.h"

#include <optional>

// Receiver text of an RTCM base by its type index (0-3), as the start-time dialog lists it.
const char* Rtcm3BaseTypeName(int index);

class Rtcm3WeekKeeper {
 public:
  // startSeconds: the seconds of week that go with startWeek, when known (a receiver log's
  // first message); they decide whether the first epoch lies in the week before or after.
  Rtcm3WeekKeeper(std::optional<int> startWeek, std::optional<double> startSeconds);

  // Before each frame: an unknown week becomes the start week, an unknown time the start seconds.
  void BeforeFrame(InputDecoderState& state) const;
  // After each complete epoch: its week.
  void AfterEpoch(InputDecoderState& state);

 private:
  std::optional<int> startWeek_;
  std::optional<double> startSeconds_;
  std::optional<double> known_;  // seconds since the GPS origin
};
