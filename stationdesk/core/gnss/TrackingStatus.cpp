#include "stationdesk/core/gnss/TrackingStatus.h"

#include <array>

namespace {

constexpr std::array<std::optional<GnssSystem>, 8> kSystemField = {
    GnssSystem::Gps,    GnssSystem::Glonass, std::nullopt, GnssSystem::Galileo,
    GnssSystem::Beidou, GnssSystem::Qzss,    std::nullopt, std::nullopt,
};

bool Bit(uint32_t status, int bit) {
  return (status >> bit) & 1u;
}

}  // namespace

// Built as one value: filling a default record field by field stalled every caller on a
// store the following load could not take its bytes from.
TrackingStatus DecodeTrackingStatusWord(uint32_t status) {
  return TrackingStatus{
      .system = kSystemField[(status >> 16) & 0x7],
      .signalType = (status >> 21) & 0x1F,
      .phaseLock = Bit(status, 10),
      .parityKnown = Bit(status, 11),
      .codeLocked = Bit(status, 12),
      .secondAntenna = Bit(status, 19),
      .halfCycle = Bit(status, 28),
  };
}
