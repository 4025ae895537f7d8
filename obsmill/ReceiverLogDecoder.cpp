#include "obsmill/ReceiverLogDecoder.h"

#include "obsmill/ChannelStatus.h"
#include "obsmill/GnssTime.h"
#include "obsmill/SatelliteNumbers.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>

namespace {

constexpr ReceiverLogMessage kMessages[] = {
    {7, "GPS ephemeris", 224, DecodeResult::kNothing, DecodeGpsEphemeris, false},
    {8, "ionosphere and UTC", 108, DecodeResult::kBadMessage, DecodeIonUtc, false},
    {37, "version", 104, DecodeResult::kNothing, DecodeVersion, false},
    {41, "raw GPS subframes", 102, DecodeResult::kNothing, DecodeRawGpsSubframes, false},
    {42, "best position", 72, DecodeResult::kNothing, DecodeBestPos, false},
    {43, "range", 4, DecodeResult::kBadMessage, DecodeRange, true},
    {140, "compressed range", 4, DecodeResult::kBadMessage, DecodeRangeCmp, true},
    {231, "mark time", 40, DecodeResult::kBadMessage, DecodeMarkTime, false},
    {241, "best ECEF position", 112, DecodeResult::kBadMessage, DecodeBestXyz, false},
    {723, "GLONASS ephemeris", 144, DecodeResult::kNothing, DecodeGloEphemeris, false},
    {1047, "BDS ephemeris (GPS form)", 232, DecodeResult::kNothing, DecodeBdsEphemeris1047, false},
    // The second Galileo form has no body layout to decode from: known, ignored.
    {1122, "Galileo ephemeris (second form)", 220, DecodeResult::kNothing, nullptr, false},
    {1309, "Galileo ephemeris", 184, DecodeResult::kNothing, DecodeGalEphemeris1309, false},
    {1336, "QZSS ephemeris", 224, DecodeResult::kNothing, DecodeQzssEphemeris, false},
    {1421, "antenna information", 12, DecodeResult::kNothing, DecodeAntennaInfo, false},
    {1696, "BDS ephemeris", 196, DecodeResult::kNothing, DecodeBdsEphemeris, false},
};

constexpr size_t kRangeRecord = 44;
constexpr size_t kRangeCmpRecord = 24;
constexpr uint16_t kUnknownWeek = 0xFFFF;
constexpr uint8_t kTimeStatusUnknown = 20;

// One observation as both range forms deliver it.
struct RangeObservation {
  uint32_t status = 0;
  int prn = 0;
  int gloFrequency = 0;  // channel + 7
  double pseudorange = 0.0;
  double adr = 0.0;  // cycles, receiver sign
  float doppler = 0.0f;
  float cn0 = 0.0f;
  float lockTime = 0.0f;
};

// Slot of an observation after the recording's slot rules, -1 to skip it.
int SlotOf(const InputDecoderState& state, const ChannelStatus& channel) {
  if (channel.slot < 0 || !channel.codeLocked) return -1;
  if (state.threeSlots) return channel.slot;
  if (channel.secondAntenna) return 2;
  if (channel.code == kObsCode6I) return 1;
  return channel.slot;
}

int SatelliteOf(const InputDecoderState& state, const ChannelStatus& channel, int prn) {
  return MapReceiverPrn(state, channel.system, prn);
}

// Where a signal's lock time is kept: its slot, but for Galileo, whose signals take whichever
// slot is free, a place of each signal's own, so a signal that moves is compared with itself.
int LockIndex(const InputDecoderState& state, const ChannelStatus& channel, int slot) {
  if (channel.system != kSysGalileo) return slot;
  constexpr int kSecondAntennaGalileo = 5;
  if (channel.secondAntenna && !state.threeSlots) return kSecondAntennaGalileo;
  constexpr std::string_view kSignals[] = {"1C", "5Q", "7Q", "1B", "6B"};
  const std::string_view code = ObsCodeText(channel.code);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] == code) return static_cast<int>(i);
  }
  return slot;
}

// Lock time that went down since the last epoch means the tracking restarted: a cycle slip.
uint8_t SlipFlag(InputDecoderState& state, int satellite, int lockIndex, float lockTime) {
  float& last = state.lastLockTime[satellite][lockIndex];
  const bool slipped = lockTime < last;
  last = lockTime;
  return slipped ? 1 : 0;
}

void NoteGloChannel(InputDecoderState& state, int satellite, int gloFrequency) {
  int slot = 0;
  if (SatelliteToSystem(satellite, slot) != kSysGlonass) return;
  GloEphemeris& record = state.glonass[slot];
  if (record.satellite != satellite) record.channel = static_cast<int8_t>(gloFrequency - 7);
  KeepGloChannel(state, satellite, gloFrequency - 7);
}

// Whether a signal whose slot holds another one moves on to a later free slot: a Galileo
// satellite tracks up to five signals on what the table puts into two slots, and B3I shares
// the second slot with B2I. The second antenna's own signals stay in its slot.
bool MovesToFreeSlot(const InputDecoderState& state, const ChannelStatus& channel, int slot) {
  if (channel.secondAntenna && !state.threeSlots) return false;
  return channel.system == kSysGalileo || (channel.code == kObsCode6I && slot == 1);
}

// The slot a signal takes in its satellite's record, -1 when none is left: the one that already
// holds it, else its own, else (for the signals that move) the next free one, so each is written
// under its own code. The third slot is the second antenna's in dual-antenna recordings.
int SlotInRecord(const InputDecoderState& state, const SatObservation& record,
                 const ChannelStatus& channel, int slot) {
  const int last = state.secondAntenna ? 1 : kSlotCount - 1;
  if (record.code[slot] == 0 || record.code[slot] == channel.code) return slot;
  if (!MovesToFreeSlot(state, channel, slot)) return -1;
  for (int s = slot + 1; s <= last; ++s) {
    if (record.code[s] == channel.code) return s;
  }
  for (int s = slot + 1; s <= last; ++s) {
    if (record.code[s] == 0) return s;
  }
  return -1;
}

// Stores one observation (the header time known); a slot keeps the first signal of an epoch, so
// its lock time is compared with that signal's own.
void StoreObservation(InputDecoderState& state, int satellite, int slot,
                      const ChannelStatus& channel, const RangeObservation& obs, double phase,
                      double strength, uint8_t lli) {
  const int index = FindOrAddSatellite(state.epoch, satellite, *state.currentSeconds);
  if (index < 0) return;
  SatObservation& record = state.epoch.records[index];
  slot = SlotInRecord(state, record, channel, slot);
  if (slot < 0) return;
  lli |= SlipFlag(state, satellite, LockIndex(state, channel, slot), obs.lockTime);
  record.pseudorange[slot] = obs.pseudorange;
  record.phase[slot] = phase;
  record.doppler[slot] = obs.doppler;
  record.strength[slot] = strength;
  record.lli[slot] = lli;
  record.code[slot] = static_cast<uint8_t>(channel.code);
  state.halfCycle[satellite][slot] = channel.halfCycle ? 1 : 0;
}

bool StartsNewEpoch(const InputDecoderState& state, double now, double tolerance) {
  // Millisecond header times: a difference of exactly the tolerance still belongs to the epoch.
  return std::fabs(WrapHalfWeek(now - state.epoch.time)) > tolerance + 1e-9;
}

RangeObservation ReadRangeRecord(const LogBodyReader& body, size_t at) {
  RangeObservation obs;
  obs.prn = body.U16(at);
  obs.gloFrequency = body.U16(at + 2);
  obs.pseudorange = body.F64(at + 4);
  obs.adr = body.F64(at + 16);
  obs.doppler = body.F32(at + 28);
  obs.cn0 = body.F32(at + 32);
  obs.lockTime = body.F32(at + 36);
  obs.status = body.U32(at + 40);
  return obs;
}

// The 24 bytes of a compressed record as one little-endian bit string of three words, so each
// field is a shift and a mask.
class CompressedRecordBits {
 public:
  explicit CompressedRecordBits(std::span<const uint8_t> bytes) {
    if (bytes.size() < sizeof words_) return;
    std::memcpy(words_.data(), bytes.data(), sizeof words_);
    if constexpr (std::endian::native == std::endian::big) {
      for (uint64_t& word : words_) word = __builtin_bswap64(word);
    }
  }
  uint64_t Field(unsigned first, unsigned count) const {
    const unsigned word = first / 64;
    const unsigned shift = first % 64;
    uint64_t value = words_[word] >> shift;
    if (shift + count > 64) value |= words_[word + 1] << (64 - shift);
    return count >= 64 ? value : value & ((uint64_t{1} << count) - 1);
  }
  int64_t Signed(unsigned first, unsigned count) const {
    const uint64_t sign = uint64_t{1} << (count - 1);
    return static_cast<int64_t>((Field(first, count) ^ sign) - sign);
  }

 private:
  std::array<uint64_t, 3> words_{};
};

RangeObservation ReadRangeCmpRecord(const LogBodyReader& body, size_t at) {
  const CompressedRecordBits bits(body.Bytes(at, kRangeCmpRecord));
  RangeObservation obs;
  obs.status = static_cast<uint32_t>(bits.Field(0, 32));
  obs.doppler = static_cast<float>(static_cast<double>(bits.Signed(32, 28)) / 256.0);
  obs.pseudorange = static_cast<double>(bits.Field(60, 36)) / 128.0;
  obs.adr = static_cast<double>(bits.Signed(96, 32)) / 256.0;
  obs.prn = static_cast<int>(bits.Field(136, 8));
  obs.lockTime = static_cast<float>(static_cast<double>(bits.Field(144, 21)) / 32.0);
  obs.cn0 = static_cast<float>(bits.Field(165, 5) + 20);
  obs.gloFrequency = static_cast<int>(bits.Field(170, 6));
  return obs;
}

// Wavelength of the signal's carrier: B3I keeps its own band wherever it is stored, and a
// Galileo signal's band is its code's, whichever slot it takes.
double SignalWavelength(const ChannelStatus& channel, int satellite, int slot, int gloChannel) {
  if (channel.system == kSysGalileo) return GalileoWavelength(channel.code);
  return CarrierWavelength(satellite, channel.code == kObsCode6I ? 2 : slot, gloChannel);
}

// Carrier phase from the compressed ADR, which wraps every 2^24 cycles: the pseudorange gives
// the roll-over count. No wavelength, no phase.
double UnwrapCompressedPhase(const RangeObservation& obs, const ChannelStatus& channel,
                             int satellite, int slot) {
  double lambda = SignalWavelength(channel, satellite, slot, obs.gloFrequency - 7);
  if (lambda <= 0.0 && SatelliteToSystem(satellite) == kSysGlonass) {
    lambda = kSpeedOfLight / (slot == 0 ? 1.602e9 : 1.246e9);
  }
  if (lambda <= 0.0) return 0.0;
  constexpr double kRollOver = 8388608.0;  // 2^23
  const double x = (obs.pseudorange / lambda + obs.adr) / kRollOver;
  const double n = x > 0 ? std::floor(x + 0.5) : std::floor(x - 0.5);
  return n * kRollOver - obs.adr;
}

template <typename ReadRecord, typename Finish>
DecodeResult DecodeRangeRecords(InputDecoderState& state, const LogBodyReader& body,
                                size_t recordSize, double newEpochTolerance, ReadRecord readRecord,
                                Finish finish) {
  if (!state.currentSeconds) return DecodeResult::kBadMessage;
  const double now = *state.currentSeconds;
  const uint64_t count = body.U32(0);
  if (count > (body.Size() - 4) / recordSize) return DecodeResult::kBadMessage;
  if (count == 0) return DecodeResult::kEpoch;
  if (StartsNewEpoch(state, now, newEpochTolerance)) {
    state.epoch.Clear();
    ++state.epochSerial;
  }
  for (uint64_t i = 0; i < count; ++i) {
    const RangeObservation obs = readRecord(body, 4 + static_cast<size_t>(i) * recordSize);
    const ChannelStatus channel = DecodeChannelStatus(obs.status);
    const int slot = SlotOf(state, channel);
    if (slot < 0) continue;
    const int satellite = SatelliteOf(state, channel, obs.prn);
    if (satellite == 0) continue;
    NoteGloChannel(state, satellite, obs.gloFrequency);
    finish(satellite, slot, channel, obs);
  }
  state.epoch.time = now;
  return body.Ok() ? DecodeResult::kEpoch : DecodeResult::kBadMessage;
}

bool HeaderTimeUsable(const LogBodyReader& header, bool needsWeek) {
  const uint16_t week = header.U16(14);
  if (week == kUnknownWeek || header.U8(13) == kTimeStatusUnknown) return false;
  return !(needsWeek && week == 0);
}

}  // namespace

const ReceiverLogMessage* ReceiverLogMessages(size_t& count) {
  count = sizeof(kMessages) / sizeof(kMessages[0]);
  return kMessages;
}

const ReceiverLogMessage* FindReceiverLogMessage(uint16_t id) {
  for (const auto& row : kMessages) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

int MapReceiverPrn(const InputDecoderState& state, int system, int prn) {
  if (!state.prnMappingA) return ReceiverPrnToSatelliteAlt(system, prn);
  if (system == kSysBds && prn < 160) prn += 160;
  return ReceiverPrnToSatellite(system, prn);
}

DecodeResult DecodeReceiverLogMessage(InputDecoderState& state) {
  const LogBodyReader frame(state.frame.data(), state.frameLength + 4);
  if (Crc32(state.frame.data(), state.frameLength) != frame.U32(state.frameLength)) {
    return DecodeResult::kBadMessage;
  }
  // Command replies (short headers) carry no log.
  if (state.headerLength < kLogHeaderLength) return DecodeResult::kNothing;
  if ((frame.U8(6) & 0x30) != 0) return DecodeResult::kNothing;
  const ReceiverLogMessage* message = FindReceiverLogMessage(frame.U16(4));
  if (!message || !message->handler) return DecodeResult::kNothing;
  if (!HeaderTimeUsable(frame, message->needsWeek)) return DecodeResult::kNothing;
  state.currentSeconds = frame.U32(16) * 0.001;
  state.currentWeek = frame.U16(14);
  const LogBodyReader body(state.frame.data() + state.headerLength,
                           state.frameLength - state.headerLength);
  if (body.Size() < message->minBody) return message->resultWhenShort;
  return message->handler(state, body);
}

DecodeResult DecodeRange(InputDecoderState& state, const LogBodyReader& body) {
  return DecodeRangeRecords(
      state, body, kRangeRecord, 1e-9, ReadRangeRecord,
      [&state](int satellite, int slot, const ChannelStatus& channel, const RangeObservation& obs) {
        const uint8_t lli = channel.parityKnown ? 0 : 2;
        const double phase = channel.phaseLock && channel.parityKnown ? -obs.adr : 0.0;
        const double strength = obs.cn0 >= 0 && obs.cn0 < 255 ? obs.cn0 * 4.0 : 0.0;
        StoreObservation(state, satellite, slot, channel, obs, phase, strength, lli);
      });
}

DecodeResult DecodeRangeCmp(InputDecoderState& state, const LogBodyReader& body) {
  return DecodeRangeRecords(
      state, body, kRangeCmpRecord, 0.001, ReadRangeCmpRecord,
      [&state](int satellite, int slot, const ChannelStatus& channel, const RangeObservation& obs) {
        const uint8_t lli = channel.parityKnown ? 0 : 2;
        const double phase = channel.phaseLock && channel.parityKnown
                                 ? UnwrapCompressedPhase(obs, channel, satellite, slot)
                                 : 0.0;
        const double strength = std::round(obs.cn0 * 4.0);
        StoreObservation(state, satellite, slot, channel, obs, phase, strength, lli);
      });
}

DecodeResult DecodeMarkTime(InputDecoderState& state, const LogBodyReader& body) {
  if (body.U8(36) > 1) return DecodeResult::kBadMessage;
  const double seconds = body.F64(4);
  if (!IsSecondsOfWeek(seconds)) return DecodeResult::kBadMessage;
  state.currentSeconds = seconds;
  return DecodeResult::kEventMark;
}

DecodeResult DecodeBestPos(InputDecoderState& state, const LogBodyReader& body) {
  if (body.U32(0) != 0 || body.U32(4) == 0) return DecodeResult::kNothing;
  constexpr double kDegToRad = 0.017453292519943295;
  const double lat = body.F64(8) * kDegToRad;
  const double lon = body.F64(16) * kDegToRad;
  const double height = body.F64(24) + body.F32(32);
  double x = 0, y = 0, z = 0;
  GeodeticToEcef(lat, lon, height, x, y, z);
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return DecodeResult::kNothing;
  state.station.x = x;
  state.station.y = y;
  state.station.z = z;
  return DecodeResult::kStationInfo;
}

DecodeResult DecodeBestXyz(InputDecoderState& state, const LogBodyReader& body) {
  if (body.U32(0) != 0 || body.U32(4) == 0) return DecodeResult::kNothing;
  state.station.x = body.F64(8);
  state.station.y = body.F64(16);
  state.station.z = body.F64(24);
  return DecodeResult::kStationInfo;
}

DecodeResult DecodeVersion(InputDecoderState& state, const LogBodyReader& body) {
  state.station.receiverType = body.Text(4, 8);
  state.station.receiverNumber = body.Text(24, 19);
  state.station.receiverVersion = body.Text(48, 4);
  return DecodeResult::kStationInfo;
}

DecodeResult DecodeAntennaInfo(InputDecoderState& state, const LogBodyReader& body) {
  switch (body.U32(0)) {
    case 2:
      state.station.antennaType = "QZVHN4602";
      break;
    case 3:
      state.station.antennaType = "QZVHN4603";
      break;
    case 4:
      state.station.antennaType = "QZVHN4605";
      break;
    default:
      state.station.antennaType = "ADVNULLANTENNA";
      break;
  }
  state.station.antennaValue = body.U32(4);
  state.station.antennaHeight = body.F32(8);
  return DecodeResult::kStationInfo;
}

DecodeResult DecodeIonUtc(InputDecoderState& state, const LogBodyReader& body) {
  for (int i = 0; i < 4; ++i) {
    state.ionAlpha[i] = body.F64(8 * i);
    state.ionBeta[i] = body.F64(32 + 8 * i);
  }
  state.ionValid = true;
  const int32_t leap = body.I32(96);
  if (leap > state.leapSeconds && leap < 100) state.leapSeconds = leap;
  if (leap >= 0 && leap < 100) state.receiverLeapSeconds = leap;
  return DecodeResult::kIonUtc;
}
