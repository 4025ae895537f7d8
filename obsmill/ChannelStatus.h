#pragma once
// The channel tracking status word of RANGE and RANGECMP records.

#include <cstdint>

struct ChannelStatus {
  int slot = -1;   // frequency slot, -1 when the signal is not used
  int system = 0;  // SatelliteSystemBit
  int code = 0;    // ObsCode
  int signalType = 0;
  bool phaseLock = false;
  bool parityKnown = false;
  bool codeLocked = false;
  bool secondAntenna = false;
  bool halfCycle = false;
};

ChannelStatus DecodeChannelStatus(uint32_t status);

// ObsCode of BDS signal type 21 ("6I"), which moves to slot 1 outside three-slot recordings.
inline constexpr int kObsCode6I = 42;
