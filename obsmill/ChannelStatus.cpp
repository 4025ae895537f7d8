#include "obsmill/ChannelStatus.h"

#include <optional>

#include "obsmill/ObsTypes.h"
#include "stationdesk/core/gnss/TrackingStatus.h"

namespace {

struct SignalRow {
  int system;
  int signalType;
  int code;  // ObsCode
  int slot;
};

// Signal types of the receiver family's tracking status word (bits 21-25) and the RINEX code
// of each: GPS L1 C/A, L2 P, L2 P semi-codeless, L2C (M), L5 I and Q; GLONASS L1 C/A, L2 C/A,
// L2 P; Galileo E1B, E1C, E6B, E5a Q, E5b Q; BDS B1I, B2I and B3I with D1 (medium orbit and
// inclined satellites) and D2 (geostationary) data.
constexpr SignalRow kSignals[] = {
    {kSysGps, 0, 1, 0},           {kSysGps, 5, 19, 1},         {kSysGps, 9, 20, 1},
    {kSysGps, 17, 16, 1},         {kSysGps, 6, 24, 2},         {kSysGps, 14, 25, 2},
    {kSysQzss, 0, 1, 0},          {kSysQzss, 5, 19, 1},        {kSysQzss, 9, 20, 1},
    {kSysQzss, 17, 16, 1},        {kSysQzss, 6, 24, 2},        {kSysQzss, 14, 25, 2},
    {kSysGlonass, 0, 1, 0},       {kSysGlonass, 1, 14, 1},     {kSysGlonass, 5, 19, 1},
    {kSysGalileo, 1, 11, 0},      {kSysGalileo, 2, 1, 0},      {kSysGalileo, 6, 31, 1},
    {kSysGalileo, 12, 25, 1},     {kSysGalileo, 17, 28, 1},    {kSysBds, 0, 47, 0},
    {kSysBds, 4, 47, 0},          {kSysBds, 1, 27, 1},         {kSysBds, 5, 27, 1},
    {kSysBds, 17, 27, 1},         {kSysBds, 2, kObsCode6I, 2}, {kSysBds, 6, kObsCode6I, 2},
    {kSysBds, 21, kObsCode6I, 2},
};

int SystemBitOf(std::optional<GnssSystem> system) {
  if (!system) return kSysNone;
  switch (*system) {
    case GnssSystem::Gps:
      return kSysGps;
    case GnssSystem::Glonass:
      return kSysGlonass;
    case GnssSystem::Galileo:
      return kSysGalileo;
    case GnssSystem::Beidou:
      return kSysBds;
    case GnssSystem::Qzss:
      return kSysQzss;
  }
  return kSysNone;
}

}  // namespace

ChannelStatus DecodeChannelStatus(uint32_t status) {
  const TrackingStatus word = DecodeTrackingStatusWord(status);
  ChannelStatus out;
  out.phaseLock = word.phaseLock;
  out.parityKnown = word.parityKnown;
  out.codeLocked = word.codeLocked;
  out.secondAntenna = word.secondAntenna;
  out.halfCycle = word.halfCycle;
  out.system = SystemBitOf(word.system);
  out.signalType = static_cast<int>(word.signalType);
  for (const auto& row : kSignals) {
    if (row.system == out.system && row.signalType == out.signalType) {
      out.code = row.code;
      out.slot = row.slot;
      return out;
    }
  }
  return out;
}
