/*
 * Reads u-blox frames from a stream and turns them into epochs, navigation time and broadcast
 * subframes in the shared decoder state. ReadUbxFrame finds the sync bytes, fills state.frame,
 * sets frameLength and passes control to DecodeUbxMessage, which verifies the checksum and picks a
 * handler by class and id. The handlers read their payload from that same buffer, so it must hold
 * a complete frame before they run. Raw measurements replace state.epoch, while lock times and
 * half-cycle flags persist between epochs so that a break in phase tracking can be noticed.
 */
#include "obsmill/UbxDecoder.h"
#include "obsmill/FrameHunt.h"
#include "obsmill/GnssTime.h"

#include "obsmill/LogBodyReader.h"
#include "obsmill/SatelliteNumbers.h"

namespace {

constexpr uint8_t kSync1 = 0xB5;
constexpr uint8_t kSync2 = 0x62;
constexpr uint8_t kSync[2] = {kSync1, kSync2};
constexpr size_t kMaxPayload = 8184;
constexpr size_t kPayloadOffset = 6;
constexpr size_t kFrameOverhead = 8;

constexpr size_t kRawxHeader = 16;
constexpr uint8_t kObsCode1I = 47;
constexpr size_t kRawxRecord = 32;

// Needs a frameLength of at least 8, or the subtraction wraps around; the checksum test in
// DecodeUbxMessage ensures it before a handler runs.
LogBodyReader Payload(const InputDecoderState& state) {
  return LogBodyReader(state.frame.data() + kPayloadOffset, state.frameLength - kFrameOverhead);
}

DecodeResult DecodeNavSol(InputDecoderState& state) {
  const LogBodyReader p = Payload(state);
  // Whole milliseconds plus a signed nanosecond remainder: 345600000 ms and -250000 ns make
  // 345599.99975 s.
  const double seconds = p.U32(0) * 0.001 + p.I32(4) * 1e-9;
  const uint8_t flags = p.U8(11);
  // Both flag bits, week valid and time of week valid, must be set. Only the seconds are taken
  // from this message; the week is left as it was.
  if (p.Ok() && (flags & 0x0C) == 0x0C && IsSecondsOfWeek(seconds)) state.currentSeconds = seconds;
  return DecodeResult::kNothing;
}

DecodeResult DecodeNavTimeGps(InputDecoderState& state) {
  const LogBodyReader p = Payload(state);
  const double seconds = p.U32(0) * 0.001 + p.I32(4) * 1e-9;
  const uint16_t week = p.U16(8);
  const uint8_t valid = p.U8(11);
  // Seconds and week are stored together or not at all, so a half-valid message cannot mix its
  // time with an older week.
  if (p.Ok() && (valid & 3) == 3 && IsSecondsOfWeek(seconds)) {
    state.currentSeconds = seconds;
    state.currentWeek = week;
  }
  return DecodeResult::kNothing;
}

int SystemOfGnssId(int gnssId) {
  switch (gnssId) {
    case 0:
      return kSysGps;
    case 3:
      return kSysBds;
    case 6:
      return kSysGlonass;
    default:
      return kSysNone;
  }
}

// The first-frequency signal of each system: GPS L1 C/A, BDS B1I (D1 and D2), GLONASS L1 OF.
bool IsFirstFrequencySignal(int system, int sigId) {
  // Signal id 0 is accepted for each system; id 1 only for BDS, where it is B1I carrying D2.
  return sigId == 0 || (system == kSysBds && sigId == 1);
}

bool AlreadyInEpoch(const ObsEpoch& epoch, int satellite) {
  for (int i = 0; i < epoch.count; ++i) {
    if (epoch.records[i].satellite == satellite) return true;
  }
  return false;
}

using UbxHandler = DecodeResult (*)(InputDecoderState& state);

struct UbxMessage {
  uint8_t cls;
  uint8_t id;
  UbxHandler handler;
};

constexpr uint8_t kClassRxm = 0x02;
constexpr uint8_t kIdRawx = 0x15;
constexpr uint8_t kIdOlderRaw = 0x10;
constexpr uint8_t kIdOlderSubframe = 0x11;

// Adding a message takes a row here; a class and id without a row are ignored as kNothing, not
// reported as bad.
constexpr UbxMessage kMessages[] = {
    {0x01, 0x06, DecodeNavSol},
    {0x01, 0x20, DecodeNavTimeGps},
    {kClassRxm, 0x13, DecodeUbxSfrbx},
    {kClassRxm, kIdRawx, DecodeUbxRawx},
};

}  // namespace

DecodeResult ReadUbxFrame(InputDecoderState& state, std::istream& in) {
  std::streampos start(-1);
  if (state.readerPhase == 0) {
    const int hunt = HuntSync(state, in, kSync);
    if (hunt == -2) return DecodeResult::kEndOfFile;
    if (hunt == 1) return DecodeResult::kNothing;
    // Kept so that, if the frame proves bad, the hunt can resume from here instead of behind the
    // length it claimed. It stays -1 when a call enters with the sync already read.
    start = FrameStartBehind(in, sizeof kSync);
    state.frame[0] = kSync1;
    state.frame[1] = kSync2;
    state.readerPhase = 2;
  }
  if (!ReadExactly(in, state.frame.data() + 2, 4)) {
    state.readerPhase = 0;
    return DecodeResult::kEndOfFile;
  }
  // Reset before length and checksum are judged, so that after a rejected frame the next call
  // hunts for a new sync.
  state.readerPhase = 0;
  const size_t payload = ByteReader(state.frame).U16le(4).value_or(0);
  if (payload > kMaxPayload) return DecodeResult::kBadMessage;
  // The two extra bytes are the checksum.
  const bool whole = ReadExactly(in, state.frame.data() + kPayloadOffset, payload + 2);
  state.frameLength = static_cast<uint32_t>(payload + kFrameOverhead);
  if (!whole || !UbxChecksumOk(state.frame.data(), state.frameLength)) {
    // A cut frame: the frames its claimed length covers are read after all.
    // One that the end of the file cut is no bad message: the recording just ends there.
    if (HuntAgainAfter(in, start))
      return whole ? DecodeResult::kBadMessage : DecodeResult::kNothing;
    if (!whole) return DecodeResult::kEndOfFile;
  }
  // A whole frame with a wrong checksum also gets here when the hunt could not be set back;
  // DecodeUbxMessage then rejects it.
  return DecodeUbxMessage(state);
}

std::array<uint8_t, 2> UbxChecksum(const uint8_t* frame, size_t length) {
  uint8_t a = 0;
  uint8_t b = 0;
  // Skips the two sync bytes and stops before the two checksum bytes. Writing i + 2 < length
  // avoids the wraparound that length - 2 would have for a tiny length.
  for (size_t i = 2; i + 2 < length; ++i) {
    a = static_cast<uint8_t>(a + frame[i]);
    b = static_cast<uint8_t>(b + a);
  }
  return {a, b};
}

bool UbxChecksumOk(const uint8_t* frame, size_t length) {
  if (length < kFrameOverhead) return false;
  const std::array<uint8_t, 2> sum = UbxChecksum(frame, length);
  return sum[0] == frame[length - 2] && sum[1] == frame[length - 1];
}

DecodeResult DecodeUbxMessage(InputDecoderState& state) {
  if (!UbxChecksumOk(state.frame.data(), state.frameLength)) return DecodeResult::kBadMessage;
  const uint8_t cls = state.frame[2];
  const uint8_t id = state.frame[3];
  // Counted before dispatch, so a raw message counts even if its handler rejects it.
  if (cls == kClassRxm && id == kIdRawx) ++state.ubx.rawxMessages;
  if (cls == kClassRxm && (id == kIdOlderRaw || id == kIdOlderSubframe))
    ++state.ubx.olderRawMessages;
  for (const auto& message : kMessages) {
    if (message.cls == cls && message.id == id) return message.handler(state);
  }
  return DecodeResult::kNothing;
}

DecodeResult DecodeUbxRawx(InputDecoderState& state) {
  const LogBodyReader p = Payload(state);
  const uint8_t count = p.U8(11);
  // The size is checked against the record count before the old epoch is cleared: 3 records need
  // 16 + 3 * 32 = 112 bytes.
  if (!p.Has(0, kRawxHeader + kRawxRecord * count)) return DecodeResult::kBadMessage;
  const double tow = p.F64(0);
  const uint16_t week = p.U16(8);
  if (!IsSecondsOfWeek(tow)) return DecodeResult::kBadMessage;
  state.epoch.Clear();
  ++state.epochSerial;
  state.epoch.time = tow;
  state.epoch.week = week;
  state.currentSeconds = tow;
  // The message's own week dates the epoch, so a recording without navigation time messages
  // converts too and the first epoch of a new week is not written a week early.
  if (week != 0) state.currentWeek = week;
  // Stopping at a full epoch also guarantees that FindOrAddSatellite below has room and never
  // returns -1 as an index.
  for (int i = 0; i < count && state.epoch.count < kMaxEpochSatellites; ++i) {
    const size_t at = kRawxHeader + kRawxRecord * static_cast<size_t>(i);
    const int system = SystemOfGnssId(p.U8(at + 20));
    if (system == kSysNone || !IsFirstFrequencySignal(system, p.U8(at + 22))) continue;
    const int satellite = SystemPrnToSatellite(system, p.U8(at + 21));
    // One record per satellite: a second signal of the same band would list it twice.
    if (satellite == 0 || AlreadyInEpoch(state.epoch, satellite)) continue;
    const uint8_t trkStat = p.U8(at + 30);
    const double cpMes = p.F64(at + 8);
    // A phase of exactly -0.5 counts as missing even when the valid bit is set.
    const bool phaseValid = (trkStat & 0x02) != 0 && cpMes != -0.5;
    const int index = FindOrAddSatellite(state.epoch, satellite, tow);
    SatObservation& record = state.epoch.records[index];
    record.pseudorange[0] = (trkStat & 0x01) ? p.F64(at) : 0.0;
    record.phase[0] = phaseValid ? cpMes : 0.0;
    record.doppler[0] = p.F32(at + 16);
    // Stored in quarter steps: 45 dB-Hz becomes 180.
    record.strength[0] = p.U8(at + 26) * 4.0;
    record.code[0] = system == kSysBds ? kObsCode1I : kObsCode1C;
    // The frequency id is the channel plus 7, so id 3 is channel -4.
    if (system == kSysGlonass) KeepGloChannel(state, satellite, p.U8(at + 23) - 7);
    // Without a valid phase the stored lock time and half-cycle flag stay untouched, so the next
    // valid phase is compared with the last valid one across the gap.
    if (phaseValid) {
      const float lockTime = static_cast<float>(p.U16(at + 24));
      float& storedLock = state.lastLockTime[satellite][0];
      uint8_t& storedHalf = state.halfCycle[satellite][0];
      const uint8_t halfSubtracted = (trkStat & 0x08) ? 1 : 0;
      uint8_t lli = 0;
      // Bit 1 marks a possible cycle slip: the lock time is zero or has dropped, say from 64000 to
      // 500, or the half-cycle correction has switched. Bit 2 marks a half-cycle ambiguity that is
      // still unresolved.
      if (lockTime == 0.0f || storedLock > lockTime || halfSubtracted != storedHalf) lli |= 1;
      if ((trkStat & 0x04) == 0) lli |= 2;
      storedLock = lockTime;
      storedHalf = halfSubtracted;
      record.lli[0] = lli;
    }
  }
  return DecodeResult::kEpoch;
}

DecodeResult DecodeUbxSfrbx(InputDecoderState& state) {
  const LogBodyReader p = Payload(state);
  const int system = SystemOfGnssId(p.U8(0));
  if (system == kSysNone) return DecodeResult::kBadMessage;
  const int satellite = SystemPrnToSatellite(system, p.U8(1));
  if (satellite == 0 || !p.Ok()) return DecodeResult::kBadMessage;
  const uint8_t wordCount = p.U8(4);
  if (system == kSysGps) {
    // L1 C/A only: the civil navigation messages of other signals have another layout.
    if (p.U8(2) != 0) return DecodeResult::kNothing;
    if (wordCount < 10 || !p.Has(8, 40)) return DecodeResult::kBadMessage;
    uint8_t subframe[30];
    for (int w = 0; w < 10; ++w) {
      // Each word holds 30 bits, low-aligned. The shift drops the 6 parity bits and the byte casts
      // drop what lies above the 24 data bits, so ten words pack into 30 bytes.
      const uint32_t data = p.U32(8 + 4 * static_cast<size_t>(w)) >> 6;
      subframe[3 * w] = static_cast<uint8_t>(data >> 16);
      subframe[3 * w + 1] = static_cast<uint8_t>(data >> 8);
      subframe[3 * w + 2] = static_cast<uint8_t>(data);
    }
    return DecodeUbxGpsSubframe(state, satellite, subframe);
  }
  if (system == kSysGlonass) {
    if (wordCount < 4 || !p.Has(8, 16)) return DecodeResult::kBadMessage;
    uint8_t string[12];
    for (int w = 0; w < 3; ++w) {
      const uint32_t word = p.U32(8 + 4 * static_cast<size_t>(w));
      // Takes the top byte first, so the string's first bit becomes the top bit of string[0] on
      // any host. The fourth word goes along separately as the frame mark.
      for (int k = 0; k < 4; ++k) string[4 * w + k] = static_cast<uint8_t>(word >> (24 - 8 * k));
    }
    return DecodeUbxGloString(state, satellite, p.U8(3), string, p.U32(20));
  }
  if (wordCount < 10 || !p.Has(8, 40)) return DecodeResult::kBadMessage;
  uint32_t words[10];
  // The words go on unpacked, since their parity bits are still needed.
  for (int w = 0; w < 10; ++w) words[w] = p.U32(8 + 4 * static_cast<size_t>(w));
  return DecodeUbxBdsSubframe(state, satellite, words);
}
