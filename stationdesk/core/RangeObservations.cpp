/*
 * Turns a range observation frame into messages for the signal view. HandleRangeObservations
 * checks the record count against the frame, then sends a reset, one message per record that maps
 * to a slot, and a closing message. The mapping is done by DecodeTrackingStatus, which looks up
 * the system and signal type in kTrackedSystems.
 */
#include "stationdesk/core/RangeObservations.h"

#include <array>
#include <cmath>
#include <optional>

#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/SatelliteTable.h"
#include "stationdesk/core/gnss/TrackingStatus.h"

namespace {

constexpr size_t kObservationSize = 44;
constexpr int kUnknownSignal = -1;
constexpr int kNotShown = -2;
constexpr int64_t kAllObservationsDone = 100;

struct SignalSlot {
  unsigned signalType;
  int slot;
};

struct TrackedSystem {
  GnssSystem system;
  int systemIndex;  // SatelliteSystem
  bool secondAntennaSlots;
  std::array<SignalSlot, 6> signals;
  // Unfilled places in signals are {0, 0}; without this count a Galileo signal type 0 would match
  // one and land in slot 0.
  size_t signalCount;
  int prnOffset;
};

constexpr std::array<TrackedSystem, 5> kTrackedSystems = {{
    {GnssSystem::Gps, SystemGps, true, {{{0, 0}, {5, 1}, {9, 1}, {17, 1}, {14, 2}}}, 5, 0},
    {GnssSystem::Glonass, SystemGlonass, true, {{{0, 0}, {1, 1}, {5, 1}}}, 3, 27},
    {GnssSystem::Galileo,
     SystemGalileo,
     false,
     {{{1, 0}, {2, 0}, {12, 1}, {17, 1}, {20, 2}}},
     5,
     250},
    {GnssSystem::Beidou,
     SystemBeidou,
     true,
     {{{0, 0}, {4, 0}, {1, 1}, {5, 1}, {17, 1}, {21, 2}}},
     6,
     160},
    {GnssSystem::Qzss, SystemQzss, false, {{{0, 0}, {17, 1}, {14, 2}}}, 3, 500},
}};

// An empty optional equals no row, so an undecoded system also gives null.
const TrackedSystem* FindSystem(std::optional<GnssSystem> system) {
  for (const auto& tracked : kTrackedSystems)
    if (tracked.system == system) return &tracked;
  return nullptr;
}

int FindSlot(const TrackedSystem& system, unsigned signalType) {
  for (size_t i = 0; i < system.signalCount; ++i)
    if (system.signals[i].signalType == signalType) return system.signals[i].slot;
  return kUnknownSignal;
}

// A C/N0 that no int holds (NaN, infinity, a corrupt value) would be undefined to convert: it
// shows as no signal.
int WholeCn0(float cn0) {
  if (!std::isfinite(cn0) || std::fabs(cn0) >= 2147483648.0f) return 0;
  // Drops the fraction: 45.9 becomes 45.
  return static_cast<int>(cn0);
}

int SatelliteNumber(const TrackedSystem& system, int prn) {
  // BeiDou PRNs may arrive already offset: 5 becomes 165, while 161 stays 161.
  if (system.systemIndex == SystemBeidou) return prn < 160 ? prn + 160 : prn;
  return prn + system.prnOffset;
}

}  // namespace

// Returns the slot, or a negative code. For an untracked system both outputs stay untouched; for
// an unknown signal type system is set and slot is -1.
int DecodeTrackingStatus(uint32_t status, bool identified, int& system, int& slot) {
  const TrackingStatus word = DecodeTrackingStatusWord(status);
  const TrackedSystem* tracked = FindSystem(word.system);
  if (!tracked) return kNotShown;
  system = tracked->systemIndex;
  slot = FindSlot(*tracked, word.signalType);
  if (slot == kUnknownSignal) return kUnknownSignal;
  // The table's slots run from 0 to 2, so a second antenna uses 3 to 5: slot 1 becomes 4.
  if (tracked->secondAntennaSlots && identified && word.secondAntenna) slot += 3;
  return slot;
}

int HandleRangeObservations(const BinaryFrame& frame, ILinkSink& sink, ReceiverState& state,
                            bool identified) {
  ByteReader reader = frame.Reader();
  size_t body = frame.HeaderLength();
  auto count = reader.U32le(body);
  size_t messageLength = frame.MessageLength();
  // Dividing the length instead of multiplying the count keeps a huge count from overflowing. A
  // message length of 92 allows (92 - 4) / 44 = 2 records.
  if (!count || messageLength < 4 || *count > (messageLength - 4) / kObservationSize ||
      !reader.Has(body + 4, size_t{*count} * kObservationSize))
    return -2;

  state.arrivals.rangeb = true;
  sink.Send(MakeLinkMessage(LinkTarget::SignalView, WM_SNR_RESET, 1, 0));
  int result = 0;
  for (uint32_t i = 0; i < *count; ++i) {
    size_t at = body + 4 + size_t{i} * kObservationSize;
    uint16_t prn = reader.U16le(at).value_or(0);
    float cn0 = reader.F32le(at + 32).value_or(0);
    uint32_t status = reader.U32le(at + 40).value_or(0);
    int system = 0, slot = 0;
    int decoded = DecodeTrackingStatus(status, identified, system, slot);
    // One unknown signal makes the final result -1, but the remaining records are still sent.
    if (decoded == kUnknownSignal) result = -1;
    if (decoded < 0) continue;
    // Not null here: a decoded value of 0 or more means the same lookup has already succeeded.
    const TrackedSystem* tracked = FindSystem(DecodeTrackingStatusWord(status).system);
    SignalObservation observation{SatelliteNumber(*tracked, prn), slot, WholeCn0(cn0)};
    LinkMessage message = MakeLinkMessage(LinkTarget::SignalView, WM_SNR_SIGNAL, system);
    message.shared = &observation;
    sink.Send(std::move(message));
  }
  // The value 100 takes the place of a system index and marks the end of the set; it is sent even
  // when no record was shown.
  sink.Send(MakeLinkMessage(LinkTarget::SignalView, WM_SNR_SIGNAL, kAllObservationsDone, 0));
  return result;
}
