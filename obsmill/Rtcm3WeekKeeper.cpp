#include "obsmill/Rtcm3WeekKeeper.h"

#include "obsmill/GnssTime.h"

#include <cmath>

namespace {
constexpr const char* kBaseTypeNames[] = {"Trimble R9", "KR230", "KR260", "KL490"};
}

const char* Rtcm3BaseTypeName(int index) {
  return index >= 0 && index < 4 ? kBaseTypeNames[index] : kBaseTypeNames[0];
}

Rtcm3WeekKeeper::Rtcm3WeekKeeper(std::optional<int> startWeek, std::optional<double> startSeconds)
    : startWeek_(startWeek), startSeconds_(startSeconds) {
  if (startWeek_ && (*startWeek_ <= 0 || *startWeek_ > 0xFFFF)) startWeek_.reset();
}

void Rtcm3WeekKeeper::BeforeFrame(InputDecoderState& state) const {
  if (state.currentWeek == 0 && startWeek_) state.currentWeek = static_cast<uint16_t>(*startWeek_);
  // Times that are only known modulo a day or a few minutes are placed next to the start time.
  if (state.currentSeconds == 0.0 && startSeconds_) state.currentSeconds = *startSeconds_;
}

void Rtcm3WeekKeeper::AfterEpoch(InputDecoderState& state) {
  if (state.currentWeek == 0) return;
  const double seconds = state.currentSeconds;
  if (!known_ && startWeek_ && startSeconds_)
    known_ = GpsWeekTime{*startWeek_, *startSeconds_}.SinceOrigin();
  if (known_) {
    const int week = NearestWeek(*known_, seconds);
    if (week >= 1 && week <= 0xFFFF) state.currentWeek = static_cast<uint16_t>(week);
  }
  known_ = GpsWeekTime{state.currentWeek, seconds}.SinceOrigin();
}
