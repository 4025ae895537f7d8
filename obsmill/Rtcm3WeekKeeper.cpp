/*
 * Keeps one reference time, known_, and derives from it the week of each bare time of week. The
 * start week and seconds set it when both are valid; afterwards AfterEpoch and Placed move it to
 * the epoch just placed. BeforeFrame and SeedSeconds fill only values the decoder state still
 * lacks, so they never override a decoded time.
 */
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
  if (startSeconds_ && !IsSecondsOfWeek(*startSeconds_)) startSeconds_.reset();
  // A start week without seconds leaves known_ empty, so WeekOf returns the state's week until an
  // epoch has been placed.
  if (startWeek_ && startSeconds_) known_ = GpsWeekTime{*startWeek_, *startSeconds_}.SinceOrigin();
}

void Rtcm3WeekKeeper::BeforeFrame(InputDecoderState& state) const {
  if (state.currentWeek == 0 && startWeek_) state.currentWeek = static_cast<uint16_t>(*startWeek_);
}

void Rtcm3WeekKeeper::SeedSeconds(InputDecoderState& state) const {
  if (!state.currentSeconds && startSeconds_) state.currentSeconds = *startSeconds_;
}

int Rtcm3WeekKeeper::WeekOf(double seconds, int stateWeek) const {
  if (!known_) return stateWeek;
  // With week 2300, second 604790 known, second 5 falls in week 2301.
  const int week = NearestWeek(*known_, seconds);
  return week >= 1 && week <= 0xFFFF ? week : stateWeek;
}

void Rtcm3WeekKeeper::AfterEpoch(InputDecoderState& state) {
  const std::optional<GpsWeekTime> now = CurrentTime(state);
  if (!now) return;
  const double seconds = now->seconds;
  state.currentWeek = static_cast<uint16_t>(WeekOf(seconds, now->week));
  Placed(state.currentWeek, seconds);
}

void Rtcm3WeekKeeper::Placed(int week, double seconds) {
  known_ = GpsWeekTime{week, seconds}.SinceOrigin();
}

std::optional<GpsWeekTime> Rtcm3WeekKeeper::Reference() const {
  if (!known_) return std::nullopt;
  const int week = static_cast<int>(std::floor(*known_ / kSecondsPerWeek));
  return GpsWeekTime{week, *known_ - week * kSecondsPerWeek};
}
