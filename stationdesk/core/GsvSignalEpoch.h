#pragma once
// One system's GSV groups of one epoch, one group per signal id (NMEA 4.10 and later), merged
// into one satellite list with each signal's C/N0 in its own slot.

#include <string>
#include <string_view>
#include <vector>

#include "stationdesk/core/SatelliteTable.h"

class GsvSignalEpoch {
 public:
  static constexpr size_t kSlots = 6;
  static constexpr size_t kMaxSatellites = 99;

  bool Open() const { return !signalIds_.empty(); }
  bool HasSignal(std::string_view signalId) const;
  // A completed group of the signal: its C/N0 goes to the signal's slot, in order of arrival.
  void Merge(std::string_view signalId, const SatelliteTable& group);
  // The merged table, complete; the epoch starts empty again.
  SatelliteTable Publish();

 private:
  std::vector<std::string> signalIds_;
  std::vector<SatelliteEntry> satellites_;
};
