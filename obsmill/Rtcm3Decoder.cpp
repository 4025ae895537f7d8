#include "obsmill/Rtcm3Decoder.h"
#include "obsmill/FrameHunt.h"

#include "obsmill/GnssTime.h"
#include "obsmill/SatelliteNumbers.h"
#include "stationdesk/core/gnss/Crc24q.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr uint8_t kPreamble = 0xD3;
constexpr int kReadLimit = 4096;
constexpr unsigned kLengthBytes = 3;
constexpr unsigned kCrcBytes = 3;

constexpr double kLightMs = 299792.458;  // metres per millisecond
constexpr double kGloAmbiguity = 599584.916;
constexpr int32_t kInvalidPhaseDiff = -0x80000;
constexpr int32_t kInvalidL2Diff = -8192;

bool CrcMatches(const uint8_t* frame, unsigned length) {
  const uint32_t sent =
      uint32_t{frame[length]} << 16 | uint32_t{frame[length + 1]} << 8 | frame[length + 2];
  return Crc24q(frame, length) == sent;
}

// Decodes every complete frame the buffered bytes hold; the first non-zero result ends the call.
DecodeResult TryBufferedFrames(InputDecoderState& state) {
  while (state.readerPhase >= kLengthBytes) {
    const unsigned length = ((state.frame[1] & 0x03u) << 8 | state.frame[2]) + kLengthBytes;
    if (state.readerPhase < length + kCrcBytes) return DecodeResult::kNothing;
    if (!CrcMatches(state.frame.data(), length)) {
      ResyncAfterStartByte(state, kPreamble);
      continue;
    }
    state.frameLength = length;
    const DecodeResult result = DecodeRtcm3Message(state);
    KeepBytesAfterFrame(state, length + kCrcBytes, kPreamble);
    if (result != DecodeResult::kNothing) return result;
  }
  return DecodeResult::kNothing;
}

// ---- messages ---------------------------------------------------------------------------

BitCursor FrameCursor(const InputDecoderState& state) {
  return BitCursor(state.frame.data(), state.frameLength, kRtcm3HeaderBits + 12);
}

struct LegacyLayout {
  int system;
  unsigned headerBits;  // from the frame start to the first satellite
  unsigned satelliteBits;
  bool dualFrequency;
};

constexpr LegacyLayout kLegacy1002{kSysGps, 88, 74, false};
constexpr LegacyLayout kLegacy1004{kSysGps, 88, 125, true};
constexpr LegacyLayout kLegacy1012{kSysGlonass, 85, 130, true};

// A GLONASS day of week further than this from the time already known is not trusted.
constexpr double kTrustedGloDayGap = 4 * 3600.0;

// RINEX codes of the legacy code indicators: GPS L1 C/A or P(Y) direct; L2 C/A or L2C, P(Y)
// direct, P(Y) cross-correlated, correlated P/Y; GLONASS C/A or P on each band (the other
// GLONASS L2 values are reserved: such a value has no code and is left out).
const char* LegacyCodeText(bool glonass, int band, int indicator) {
  static const char* const kGps[2][4] = {{"1C", "1P", "", ""}, {"2X", "2P", "2D", "2W"}};
  static const char* const kGlo[2][4] = {{"1C", "1P", "", ""}, {"2C", "2P", "", ""}};
  return (glonass ? kGlo : kGps)[band][indicator & 3];
}

int LegacyCode(bool glonass, int band, int indicator) {
  int index = 0;
  return ObsCodeFromText(LegacyCodeText(glonass, band, indicator), index);
}

struct LegacyFrequency {
  int code = 0;
  double pseudorange = 0.0;
  int32_t phaseDiff = kInvalidPhaseDiff;
  int lock = 0;
  int cnr = 0;
};

void StoreLegacySlot(InputDecoderState& state, SatObservation& record, int slot,
                     const LegacyFrequency& f, double l1Pseudorange, double wavelength) {
  const int satellite = record.satellite;
  record.pseudorange[slot] = f.pseudorange;
  if (f.phaseDiff != kInvalidPhaseDiff && wavelength > 0.0) {
    const double diff =
        AdjustCarrierPhase(state, satellite, slot, f.phaseDiff * 0.0005 / wavelength);
    record.phase[slot] = diff + l1Pseudorange / wavelength;
  }
  record.lli[slot] = static_cast<uint8_t>(LossOfLock(state, satellite, slot, f.lock));
  state.lastLockTime[satellite][slot] = static_cast<float>(LockTimeFromIndicator(f.lock));
  record.strength[slot] = StrengthFromCn0(f.cnr * 0.25);
  record.code[slot] = static_cast<uint8_t>(f.code);
}

DecodeResult DecodeLegacy(InputDecoderState& state, const LegacyLayout& layout) {
  BitCursor bits = FrameCursor(state);
  const int station = static_cast<int>(bits.U(12));
  const bool glonass = layout.system == kSysGlonass;
  const double epochMs = static_cast<double>(bits.U(glonass ? 27 : 30));
  const bool synchronous = bits.U(1) != 0;
  const unsigned count = static_cast<unsigned>(bits.U(5));
  if (!bits.Ok() || state.frameLength * 8 < 88) return DecodeResult::kBadMessage;
  if (state.frameLength * 8 < layout.headerBits + count * layout.satelliteBits)
    return DecodeResult::kBadMessage;
  if (!CheckStationId(state, station)) return DecodeResult::kBadMessage;

  std::optional<GloEpochTime> glo;
  if (glonass) glo = GloEpochTime{std::nullopt, epochMs * 0.001};
  const double seconds = glo ? GloMessageSeconds(state, *glo) : epochMs * 0.001;
  BeginRtcmEpoch(state, seconds, glo);
  for (unsigned i = 0; i < count; ++i) {
    bits.Seek(layout.headerBits + i * layout.satelliteBits);
    const int id = static_cast<int>(bits.U(6));
    LegacyFrequency l1;
    l1.code = LegacyCode(glonass, 0, static_cast<int>(bits.U(1)));
    const int channelField = glonass ? static_cast<int>(bits.U(5)) : 7;
    const double rawPseudorange = static_cast<double>(bits.U(glonass ? 25 : 24));
    l1.phaseDiff = static_cast<int32_t>(bits.S(20));
    l1.lock = static_cast<int>(bits.U(7));
    const double ambiguity = static_cast<double>(bits.U(glonass ? 7 : 8));
    l1.cnr = static_cast<int>(bits.U(8));
    l1.pseudorange = ambiguity * (glonass ? kGloAmbiguity : kLightMs) + rawPseudorange * 0.02;
    LegacyFrequency l2;
    int32_t l2Difference = kInvalidL2Diff;
    if (layout.dualFrequency) {
      l2.code = LegacyCode(glonass, 1, static_cast<int>(bits.U(2)));
      l2Difference = static_cast<int32_t>(bits.S(14));
      l2.phaseDiff = static_cast<int32_t>(bits.S(20));
      l2.lock = static_cast<int>(bits.U(7));
      l2.cnr = static_cast<int>(bits.U(8));
      if (l2Difference != kInvalidL2Diff) l2.pseudorange = l1.pseudorange + l2Difference * 0.02;
    }
    if (!bits.Ok()) return DecodeResult::kBadMessage;
    const int satellite = SystemPrnToSatellite(layout.system, id);
    if (satellite == 0) continue;
    const int k = channelField - 7;
    const double l1Wavelength = kSpeedOfLight / (glonass ? 1602e6 + k * 562.5e3 : 1575.42e6);
    const double l2Wavelength = kSpeedOfLight / (glonass ? 1246e6 + k * 437.5e3 : 1227.60e6);
    const int index = FindOrAddSatellite(state.epoch, satellite, seconds);
    if (index < 0) continue;
    if (glonass) KeepGloChannel(state, satellite, k);
    SatObservation& record = state.epoch.records[index];
    StoreLegacySlot(state, record, 0, l1, l1.pseudorange, l1Wavelength);
    if (layout.dualFrequency) StoreLegacySlot(state, record, 1, l2, l1.pseudorange, l2Wavelength);
  }
  // The synchronous flag is not relied on: the epoch so far is reported after every message,
  // and the driver writes it once a message of a later epoch begins the next.
  (void)synchronous;
  return DecodeResult::kEpoch;
}

// 1005 (exactly 22 bytes with the header) and 1006 (24 or more, with the antenna height).
DecodeResult DecodeStationPosition(InputDecoderState& state, bool withHeight) {
  if (withHeight ? state.frameLength < 24 : state.frameLength != 22)
    return DecodeResult::kBadMessage;
  BitCursor bits = FrameCursor(state);
  const int station = static_cast<int>(bits.U(12));
  bits.Skip(6 + 4);  // ITRF year, system and reference-station flags
  const double x = static_cast<double>(bits.S(38)) * 0.0001;
  bits.Skip(2);
  const double y = static_cast<double>(bits.S(38)) * 0.0001;
  bits.Skip(2);
  const double z = static_cast<double>(bits.S(38)) * 0.0001;
  const double height = withHeight ? static_cast<double>(bits.U(16)) * 0.0001 : 0.0;
  if (!bits.Ok()) return DecodeResult::kBadMessage;
  if (!CheckStationId(state, station)) return DecodeResult::kBadMessage;
  StationInfo& info = state.station;
  info.x = x;
  info.y = y;
  info.z = z;
  info.antennaHeight = static_cast<float>(height);
  return DecodeResult::kStationInfo;
}

// A counted text of the antenna and receiver descriptor messages (a count of 8 bits, then that
// many characters).
std::string ReadCountedText(BitCursor& bits) {
  const unsigned count = static_cast<unsigned>(bits.U(8));
  std::string text;
  for (unsigned i = 0; i < count && bits.Ok(); ++i) text += static_cast<char>(bits.U(8));
  return text;
}

// 1007 (antenna descriptor), 1008 (and its serial number), 1033 (and the receiver's type,
// firmware version and serial number): the names the observation header gives.
DecodeResult DecodeDescriptors(InputDecoderState& state, int messageNumber) {
  BitCursor bits = FrameCursor(state);
  const int station = static_cast<int>(bits.U(12));
  const std::string antenna = ReadCountedText(bits);
  bits.Skip(8);  // setup id
  const std::string antennaSerial = messageNumber >= 1008 ? ReadCountedText(bits) : std::string();
  std::string receiverType, receiverVersion, receiverSerial;
  if (messageNumber == 1033) {
    receiverType = ReadCountedText(bits);
    receiverVersion = ReadCountedText(bits);
    receiverSerial = ReadCountedText(bits);
  }
  if (!bits.Ok()) return DecodeResult::kBadMessage;
  if (!CheckStationId(state, station)) return DecodeResult::kBadMessage;
  StationInfo& info = state.station;
  info.antennaType = antenna;
  if (messageNumber >= 1008) info.antennaNumber = antennaSerial;
  if (messageNumber == 1033) {
    info.receiverType = receiverType;
    info.receiverVersion = receiverVersion;
    info.receiverNumber = receiverSerial;
  }
  return DecodeResult::kStationInfo;
}

// 1230: the station's GLONASS code-phase biases, for the observation header. A signal mask
// bit per signal (L1 C/A first), then a 16-bit bias of 0.02 m for each signal in the mask.
DecodeResult DecodeGloBiases(InputDecoderState& state, int) {
  constexpr int32_t kInvalidBias = -32768;
  BitCursor bits = FrameCursor(state);
  const int station = static_cast<int>(bits.U(12));
  bits.Skip(4);  // aligned flag and reserved bits
  const unsigned mask = static_cast<unsigned>(bits.U(4));
  GloCodePhaseBiases biases{};
  for (size_t i = 0; i < kGloBiasSignals; ++i) {
    if (!(mask >> (kGloBiasSignals - 1 - i) & 1)) continue;
    const int32_t value = static_cast<int32_t>(bits.S(16));
    if (value != kInvalidBias) biases[i] = value * 0.02;
  }
  if (!bits.Ok()) return DecodeResult::kBadMessage;
  if (!CheckStationId(state, station)) return DecodeResult::kBadMessage;
  state.gloBiases = biases;
  return DecodeResult::kNothing;
}

using Rtcm3Handler = DecodeResult (*)(InputDecoderState& state, int messageNumber);

struct Rtcm3MessageRange {
  int first;
  int last;
  Rtcm3Handler handler;
};

DecodeResult Legacy1002(InputDecoderState& s, int) {
  return DecodeLegacy(s, kLegacy1002);
}
DecodeResult Legacy1004(InputDecoderState& s, int) {
  return DecodeLegacy(s, kLegacy1004);
}
DecodeResult Legacy1012(InputDecoderState& s, int) {
  return DecodeLegacy(s, kLegacy1012);
}
DecodeResult Station1005(InputDecoderState& s, int) {
  return DecodeStationPosition(s, false);
}
DecodeResult Station1006(InputDecoderState& s, int) {
  return DecodeStationPosition(s, true);
}
DecodeResult Gps1019(InputDecoderState& s, int) {
  return DecodeRtcmGpsEphemeris(s, false);
}
DecodeResult Glo1020(InputDecoderState& s, int) {
  return DecodeRtcmGloEphemeris(s);
}
DecodeResult Bds1042(InputDecoderState& s, int) {
  return DecodeRtcmBdsEphemeris(s);
}
DecodeResult Bds1047(InputDecoderState& s, int) {
  return DecodeRtcmGpsEphemeris(s, true);
}

constexpr Rtcm3MessageRange kMessages[] = {
    {1002, 1002, Legacy1002},
    {1004, 1004, Legacy1004},
    {1005, 1005, Station1005},
    {1006, 1006, Station1006},
    {1007, 1008, DecodeDescriptors},
    {1012, 1012, Legacy1012},
    {1019, 1019, Gps1019},
    {1020, 1020, Glo1020},
    {1042, 1042, Bds1042},
    {1047, 1047, Bds1047},
    {1033, 1033, DecodeDescriptors},
    // Every MSM number goes to the MSM decoder, which converts GPS, GLONASS, Galileo and BDS
    // MSM4-7 and lets the others close an epoch.
    {1071, 1137, DecodeMsm},
    {1230, 1230, DecodeGloBiases},
};

// At the end of the source a frame still waiting for its length was begun by a stray 0xD3: the
// frames among its bytes are decoded one call at a time before the end is reported.
DecodeResult DrainAtEndOfFile(InputDecoderState& state) {
  while (state.readerPhase > 0) {
    ResyncAfterStartByte(state, kPreamble);
    const DecodeResult result = TryBufferedFrames(state);
    if (result != DecodeResult::kNothing) return result;
  }
  return DecodeResult::kEndOfFile;
}

}  // namespace

DecodeResult ReadRtcm3Frame(InputDecoderState& state, std::istream& in) {
  // Bytes between frames are looked at one by one; a frame once begun is read in one piece.
  std::streambuf* source = in.rdbuf();
  if (!source) return DecodeResult::kEndOfFile;
  for (int done = 0; done < kReadLimit;) {
    if (state.readerPhase == 0) {
      const int byte = source->sbumpc();
      ++done;
      if (byte == std::char_traits<char>::eof()) return DrainAtEndOfFile(state);
      if (byte != kPreamble) continue;
      state.frame[0] = kPreamble;
      state.readerPhase = 1;
    }
    const unsigned wanted =
        state.readerPhase < kLengthBytes
            ? kLengthBytes
            : ((state.frame[1] & 0x03u) << 8 | state.frame[2]) + kLengthBytes + kCrcBytes;
    if (wanted > state.readerPhase) {
      const std::streamsize want = static_cast<std::streamsize>(wanted - state.readerPhase);
      const std::streamsize got =
          source->sgetn(reinterpret_cast<char*>(state.frame.data() + state.readerPhase), want);
      state.readerPhase = static_cast<uint16_t>(state.readerPhase + got);
      done += static_cast<int>(got);
      if (got < want) return DrainAtEndOfFile(state);
    }
    const DecodeResult result = TryBufferedFrames(state);
    if (result != DecodeResult::kNothing) return result;
  }
  return DecodeResult::kNothing;
}

DecodeResult DecodeRtcm3Message(InputDecoderState& state) {
  if (state.frameLength < kLengthBytes + 2) return DecodeResult::kNothing;
  BitCursor bits(state.frame.data(), state.frameLength, kRtcm3HeaderBits);
  const int number = static_cast<int>(bits.U(12));
  for (const auto& row : kMessages) {
    if (number >= row.first && number <= row.last) return row.handler(state, number);
  }
  return DecodeResult::kNothing;
}

int CheckStationId(InputDecoderState& state, int id) {
  std::string& kept = state.station.referenceStationId;
  const std::string text = std::to_string(id);
  if (kept.empty()) {
    kept = text;
    return 1;
  }
  return kept == text ? 1 : 0;
}

double AdjustCarrierPhase(InputDecoderState& state, int satellite, int slot, double cycles) {
  float& last = state.rtcm.lastPhaseRange[satellite][slot];
  if (last != 0.0f) {
    if (last - 750.0 > cycles)
      cycles += 1500.0;
    else if (cycles > last + 750.0)
      cycles -= 1500.0;
  }
  last = static_cast<float>(cycles);
  return cycles;
}

int LossOfLock(InputDecoderState& state, int satellite, int slot, double lock) {
  float& stored = state.rtcmLastLock[satellite][slot];
  const bool lost = (lock == 0.0 && stored == 0.0f) || stored > lock;
  stored = static_cast<float>(lock);
  return lost ? 1 : 0;
}

double LockTimeFromIndicator(int i) {
  if (i < 24) return i;
  if (i < 48) return 2 * i - 24;
  if (i < 72) return 4 * i - 120;
  if (i < 96) return 8 * i - 408;
  if (i < 120) return 16 * i - 1176;
  if (i < 127) return 32 * i - 3096;
  return 937;
}

void BeginRtcmEpoch(InputDecoderState& state, double seconds, std::optional<GloEpochTime> glo) {
  // Only the time tells epochs apart: streams mix legacy and MSM messages, switch between
  // them, or set the multiple-message bit on every message.
  const double moved = std::round(WrapHalfWeek(seconds - state.epoch.time) * 1e4) * 1e-4;
  if (state.epoch.count == 0 || std::fabs(moved) > 0.001) {
    state.epoch.Clear();
    ++state.epochSerial;
    state.rtcm.provisionalGlo.reset();
  }
  // A GLONASS time is placed once the stream has a time of its own; an epoch a GPS-timed
  // message joins is placed by it.
  if (glo && !state.currentSeconds) {
    state.rtcm.provisionalGlo = glo;
    return;
  }
  state.rtcm.provisionalGlo.reset();
  state.currentSeconds = seconds;
}

double StrengthFromCn0(double cn0) {
  return cn0 > 0.0 && cn0 < 255.5 ? std::round(cn0 * 4.0) : 0.0;
}

double GloEpochToGps(const GloEpochTime& time, std::optional<double> now, int week, int leap) {
  // Now on the GLONASS scale, with its own week: from Saturday 21:00 UTC GLONASS time is
  // already in the next week. While the week is not known there is no instant: the carried
  // offset stands in for it.
  int* const knownWeek = week > 0 ? &week : nullptr;
  double glo = time.timeOfDay;
  if (time.dayOfWeek) glo = OnDayOfWeek(*time.dayOfWeek, time.timeOfDay);
  if (now) {
    const double nowGlo = GpsTimeToGloTime(knownWeek, *now, leap);
    if (!time.dayOfWeek || std::fabs(WrapHalfWeek(glo - nowGlo)) > kTrustedGloDayGap) {
      glo = NearestOnDayOf(nowGlo, time.timeOfDay);
    } else {
      // A day on the far side of the GLONASS week's end from now belongs to that other week.
      glo = NearestWeekOf(glo, nowGlo);
    }
  }
  glo = WrapIntoWeek(glo, knownWeek);
  return GloTimeToGpsTime(knownWeek, glo, leap);
}

double GloMessageSeconds(const InputDecoderState& state, const GloEpochTime& time) {
  return GloEpochToGps(time, state.currentSeconds, state.currentWeek, state.leapSeconds);
}
