#pragma once
// The channel tracking status word of the receiver's RANGE and RANGECMP observations, split into
// its fields once for every program that reads those logs.

#include <cstdint>
#include <optional>

// A satellite system as the receiver's logs name it (bits 16-18 of the status word).
enum class GnssSystem : uint8_t { Gps, Glonass, Galileo, Beidou, Qzss };

struct TrackingStatus {
  std::optional<GnssSystem> system;  // empty for the field values 2, 6 and 7
  unsigned signalType = 0;           // bits 21-25
  bool phaseLock = false;            // bit 10
  bool parityKnown = false;          // bit 11
  bool codeLocked = false;           // bit 12
  bool secondAntenna = false;        // bit 19
  bool halfCycle = false;            // bit 28
};

TrackingStatus DecodeTrackingStatusWord(uint32_t status);
