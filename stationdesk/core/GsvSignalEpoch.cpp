/*
 * Folds the GSV groups of successive signals into one row per satellite number. Each newly seen
 * signal id takes the next slot index, and Merge copies the group's C/N0 into that slot. Publish
 * moves the rows into a single-page table and resets the object for the next epoch.
 */
#include "stationdesk/core/GsvSignalEpoch.h"

#include <algorithm>

#include "stationdesk/core/SatelliteTable.h"

bool GsvSignalEpoch::HasSignal(std::string_view signalId) const {
  return std::find(signalIds_.begin(), signalIds_.end(), signalId) != signalIds_.end();
}

void GsvSignalEpoch::Merge(std::string_view signalId, const SatelliteTable& group) {
  if (HasSignal(signalId)) return;
  const size_t slot = signalIds_.size();
  signalIds_.emplace_back(signalId);
  // Signals beyond the drawn slots still count as seen, so they do not reopen the epoch.
  if (slot >= kSlots) return;
  for (const SatellitePage& page : group.pages) {
    // Bounds the loop by the entries present, so a negative filled reads none.
    const size_t count =
        std::min(page.entries.size(), static_cast<size_t>(std::max(0, page.filled)));
    for (size_t i = 0; i < count; ++i) {
      const SatelliteEntry& entry = page.entries[i];
      if (entry.number == 0) continue;
      auto known = std::find_if(satellites_.begin(), satellites_.end(),
                                [&](const SatelliteEntry& e) { return e.number == entry.number; });
      if (known == satellites_.end()) {
        // At the limit new numbers are skipped, while known satellites still get their C/N0.
        if (satellites_.size() >= kMaxSatellites) continue;
        SatelliteEntry fresh = entry;
        // The copied entry holds this group's value in slot 0, which belongs to the first signal.
        fresh.signal = {};
        known = satellites_.insert(satellites_.end(), fresh);
      }
      known->signal[slot] = entry.signal[0];
    }
  }
}

SatelliteTable GsvSignalEpoch::Publish() {
  SatelliteTable table;
  SatellitePage page;
  page.messages = 1;
  page.messageNumber = 1;
  // Read before the move below empties the list.
  page.inView = static_cast<int>(satellites_.size());
  page.filled = page.inView;
  page.entries = std::move(satellites_);
  table.pages.push_back(std::move(page));
  table.complete = true;
  table.signals = static_cast<int>(std::min(signalIds_.size(), kSlots));
  *this = GsvSignalEpoch{};
  return table;
}
