#include "obsmill/ChannelStatus.h"

#include <array>
#include <iterator>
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

// System bits by GnssSystem value, the order of its enumeration.
constexpr int kSystemBits[] = {kSysGps, kSysGlonass, kSysGalileo, kSysBds, kSysQzss};
static_assert(kSystemBits[static_cast<size_t>(GnssSystem::Gps)] == kSysGps &&
              kSystemBits[static_cast<size_t>(GnssSystem::Glonass)] == kSysGlonass &&
              kSystemBits[static_cast<size_t>(GnssSystem::Galileo)] == kSysGalileo &&
              kSystemBits[static_cast<size_t>(GnssSystem::Beidou)] == kSysBds &&
              kSystemBits[static_cast<size_t>(GnssSystem::Qzss)] == kSysQzss);
constexpr int kSignalTypes = 32;

// The table by system and signal type, for a lookup per observation record.
struct SignalCell {
  int code = 0;
  int slot = -1;
};
using SignalTable = std::array<std::array<SignalCell, kSignalTypes>, std::size(kSystemBits)>;

constexpr size_t SystemColumn(int systemBit) {
  size_t column = 0;
  while (kSystemBits[column] != systemBit) ++column;
  return column;
}

constexpr SignalTable kSignalTable = [] {
  SignalTable t{};
  for (const SignalRow& row : kSignals)
    t[SystemColumn(row.system)][static_cast<size_t>(row.signalType)] = {row.code, row.slot};
  return t;
}();

}  // namespace

ChannelStatus DecodeChannelStatus(uint32_t status) {
  const TrackingStatus word = DecodeTrackingStatusWord(status);
  ChannelStatus out;
  out.phaseLock = word.phaseLock;
  out.parityKnown = word.parityKnown;
  out.codeLocked = word.codeLocked;
  out.secondAntenna = word.secondAntenna;
  out.halfCycle = word.halfCycle;
  out.signalType = static_cast<int>(word.signalType);
  if (!word.system) return out;
  const auto column = static_cast<size_t>(*word.system);
  out.system = kSystemBits[column];
  if (word.signalType >= kSignalTypes) return out;
  const SignalCell& cell = kSignalTable[column][word.signalType];
  if (cell.slot < 0) return out;
  out.code = cell.code;
  out.slot = cell.slot;
  return out;
}
