#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "stationdesk/core/GsvSignalEpoch.h"
#include "stationdesk/core/SatelliteTable.h"

// The tables of the five systems as last completed, the groups still being received (QZSS only
// from its own talker) with the talker that began each, and each system's signal groups of the
// current epoch, kept by the data thread.
struct SatelliteTables {
  std::array<SatelliteTable, 5> tables;
  std::array<SatelliteTable, 5> groups;
  std::array<bool, 5> groupInProgress{};
  std::array<std::string, 5> groupTalkers;
  std::array<GsvSignalEpoch, 5> epochs;
  int64_t lastGsvMs = 0;
};
