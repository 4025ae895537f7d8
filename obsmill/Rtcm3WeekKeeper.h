#pragma once
// The GPS week of an RTCM 3 (or CMR) recording, which carries only times of week: each epoch's
// time of week is placed in the week that puts it nearest the time already known (the start
// time a receiver log or the user gives, then the last epoch), backwards as well as forwards,
// so that one message late or early, or one system stamped a few seconds apart, never moves
// the week of the messages after it. The start gives only the week: the stream's own times
// place everything else.

#include "obsmill/InputDecoderState.h"

#include <optional>

// Receiver text of an RTCM base by its type index (0-3), as the start-time dialog lists it.
const char* Rtcm3BaseTypeName(int index);

class Rtcm3WeekKeeper {
 public:
  // startSeconds: the seconds of week that go with startWeek, when known (a receiver log's
  // first message, the start-time dialog's time); they decide whether the first epoch lies in
  // the week before or after.
  Rtcm3WeekKeeper(std::optional<int> startWeek, std::optional<double> startSeconds);

  // Before each frame: an unknown week becomes the start week.
  void BeforeFrame(InputDecoderState& state) const;
  // CMR times are known only within a few minutes: the start's seconds are where the stream's
  // first time is looked for. Before the first frame.
  void SeedSeconds(InputDecoderState& state) const;
  // After each complete epoch whose time the stream placed: its week.
  void AfterEpoch(InputDecoderState& state);
  // The week in which a time of week lies nearest the time already known; the state's week
  // while nothing is known.
  int WeekOf(double seconds, int stateWeek) const;
  // The time already known: the last epoch placed, else the start; nullopt without either.
  std::optional<GpsWeekTime> Reference() const;
  std::optional<double> StartSeconds() const { return startSeconds_; }
  // An epoch placed outside AfterEpoch (a GLONASS epoch that waited for the stream's time).
  void Placed(int week, double seconds);

 private:
  std::optional<int> startWeek_;
  std::optional<double> startSeconds_;
  std::optional<double> known_;  // seconds since the GPS origin
};
