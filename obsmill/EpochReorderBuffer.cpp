#include "obsmill/EpochReorderBuffer.h"

#include "obsmill/GnssTime.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Held epochs at most: a stream at 20 Hz over the hold time, with room to spare.
constexpr size_t kMaxHeld = 1024;

bool EntryUsed(const SatObservation& record, int entry) {
  return record.code[entry] != 0 || record.pseudorange[entry] != 0.0 || record.phase[entry] != 0.0;
}

void CopyEntry(SatObservation& into, int to, const SatObservation& from, int entry) {
  into.pseudorange[to] = from.pseudorange[entry];
  into.phase[to] = from.phase[entry];
  into.doppler[to] = from.doppler[entry];
  into.strength[to] = from.strength[entry];
  into.lli[to] = from.lli[entry];
  into.code[to] = from.code[entry];
}

int TargetEntry(const SatObservation& into, const SatObservation& from, int entry) {
  const int code = from.code[entry];
  for (int e = 0; e < kSignalCount; ++e) {
    if (code != 0 && into.code[e] == code) return e;
  }
  if (!EntryUsed(into, entry) || code == 0) return entry;
  for (int e = 0; e < kSignalCount; ++e) {
    if (!EntryUsed(into, e)) return e;
  }
  return -1;
}

}  // namespace

void MergeObservation(SatObservation& into, const SatObservation& from) {
  for (int entry = 0; entry < kSignalCount; ++entry) {
    if (!EntryUsed(from, entry)) continue;
    const int to = TargetEntry(into, from, entry);
    if (to >= 0) CopyEntry(into, to, from, entry);
  }
}

std::map<EpochReorderBuffer::Key, EpochReorderBuffer::Held>::iterator EpochReorderBuffer::Find(
    Key key) {
  // Times within a millisecond are one epoch, as the decoders take them.
  for (Key k : {key, key - 1, key + 1}) {
    const auto it = held_.find(k);
    if (it != held_.end()) return it;
  }
  return held_.end();
}

bool EpochReorderBuffer::Add(const ObsEpoch& epoch, int week) {
  const Key key = std::llround(GpsWeekTime{week, epoch.time}.SinceOrigin() * 1000.0);
  if (anyReleased_ && key <= lastReleased_ + 1) return false;
  auto it = Find(key);
  if (it == held_.end()) {
    Held held;
    held.week = week;
    held.epoch = std::make_unique<ObsEpoch>();
    held.epoch->time = epoch.time;
    it = held_.emplace(key, std::move(held)).first;
  }
  ObsEpoch& into = *it->second.epoch;
  // Each message brings the decoder's whole epoch so far: the held records by satellite number
  // spare a search per record.
  std::array<int16_t, 256> held;
  held.fill(-1);
  for (int j = 0; j < into.count; ++j) held[into.records[j].satellite] = static_cast<int16_t>(j);
  const int count = std::clamp(epoch.count, 0, kMaxEpochSatellites);
  for (int i = 0; i < count; ++i) {
    const SatObservation& record = epoch.records[i];
    int slot = held[record.satellite];
    if (slot < 0) {
      if (into.count == kMaxEpochSatellites) continue;
      slot = into.count++;
      into.records[slot].satellite = record.satellite;
      held[record.satellite] = static_cast<int16_t>(slot);
    }
    MergeObservation(into.records[slot], record);
  }
  return true;
}

void EpochReorderBuffer::Release(std::map<Key, Held>::iterator it, const Sink& sink) {
  anyReleased_ = true;
  lastReleased_ = it->first;
  const Held held = std::move(it->second);
  held_.erase(it);
  sink(*held.epoch, held.week);
}

void EpochReorderBuffer::ReleaseSettled(const Sink& sink) {
  if (held_.empty()) return;
  const Key newest = held_.rbegin()->first;
  const Key hold = std::llround(holdSeconds_ * 1000.0);
  while (!held_.empty() && (newest - held_.begin()->first > hold || held_.size() > kMaxHeld))
    Release(held_.begin(), sink);
}

void EpochReorderBuffer::ReleaseAll(const Sink& sink) {
  while (!held_.empty()) Release(held_.begin(), sink);
}
