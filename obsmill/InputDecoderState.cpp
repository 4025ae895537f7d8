#include "obsmill/InputDecoderState.h"

#include "obsmill/SatelliteNumbers.h"

void ResetDecoderState(InputDecoderState& state) {
  const int leap = state.leapSeconds;
  state.threeSlots = false;
  state.secondAntenna = false;
  state.prnMappingA = false;
  state.currentSeconds.reset();
  state.currentWeek = 0;
  state.epoch.Clear();
  state.epochSerial = 0;
  state.kepler.fill(KeplerEphemeris{});
  state.galileo.fill(GalEphemeris{});
  state.glonass.fill(GloEphemeris{});
  state.ionAlpha.fill(0.0);
  state.ionBeta.fill(0.0);
  state.ionValid = false;
  state.gloChannels.fill(kGloChannelUnknown);
  state.gloBiases.fill(std::nullopt);
  state.station = StationInfo{};
  state.lastEphemerisSatellite = 0;
  for (auto& row : state.rtcmLastLock) row.fill(0.0f);
  for (auto& row : state.lastLockTime) row.fill(0.0f);
  for (auto& row : state.halfCycle) row.fill(0);
  state.readerPhase = 0;
  state.frameLength = 0;
  state.headerLength = 0;
  state.syncWindow.fill(0);
  state.frame.fill(0);
  state.rtcm = Rtcm3DecoderArea{};
  state.ubx = UbxDecoderArea{};
  state.leapSeconds = leap;
  state.receiverLeapSeconds.reset();
}

std::optional<GpsWeekTime> CurrentTime(const InputDecoderState& state) {
  if (!CurrentWeekKnown(state) || !state.currentSeconds) return std::nullopt;
  return GpsWeekTime{state.currentWeek, *state.currentSeconds};
}

std::optional<GpsWeekTime> ApproximateCurrentTime(const InputDecoderState& state) {
  if (!CurrentWeekKnown(state)) return std::nullopt;
  return GpsWeekTime{state.currentWeek, state.currentSeconds ? *state.currentSeconds : kHalfWeek};
}

int KeplerIndex(int satellite) {
  if (satellite >= 1 && satellite <= 67) return satellite;
  if (satellite >= 128 && satellite <= kMaxSatelliteNumber)
    return kQzssKeplerBase + satellite - 128;  // QZSS, BDS-3
  return -1;
}

void KeepGloChannel(InputDecoderState& state, int satellite, int channel) {
  int slot = 0;
  if (SatelliteToSystem(satellite, slot) != kSysGlonass || channel < -7 || channel > 6) return;
  state.gloChannels[static_cast<size_t>(slot)] = static_cast<int8_t>(channel);
}
