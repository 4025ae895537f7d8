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

TrackingStatus DecodeTrackingStatusWord(uint32_t status) {
  TrackingStatus out;
  out.system = kSystemField[(status >> 16) & 0x7];
  out.signalType = (status >> 21) & 0x1F;
  out.phaseLock = Bit(status, 10);
  out.parityKnown = Bit(status, 11);
  out.codeLocked = Bit(status, 12);
  out.secondAntenna = Bit(status, 19);
  out.halfCycle = Bit(status, 28);
  return out;
}
