#include "obsmill/CmrDecoder.h"
#include "obsmill/FrameHunt.h"

#include "obsmill/GnssTime.h"
#include "obsmill/Rtcm3Decoder.h"
#include "obsmill/SatelliteNumbers.h"
#include "stationdesk/core/gnss/BitCursor.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kTypeCmr = 0x93;
constexpr int kReadLimit = 4096;
constexpr unsigned kFrameOverhead = 6;  // STX, status, type, length, checksum, ETX
constexpr double kWindowSeconds = 240.0;
constexpr unsigned kL1Bits = 64;

constexpr double kL1CodeUnit = 0.1902936728 * 0.125;  // metres per unit
constexpr double kL2Wavelength = 0.24421021342;

bool FrameOk(const uint8_t* frame, unsigned length) {
  return frame[length - 1] == kEtx && Checksum8(frame + 1, length - 3) == frame[length - 2];
}

DecodeResult TryBufferedFrames(InputDecoderState& state) {
  while (state.readerPhase >= 4) {
    const unsigned length = state.frame[3] + kFrameOverhead;
    if (state.readerPhase < length) return DecodeResult::kNothing;
    if (!FrameOk(state.frame.data(), length)) {
      ResyncAfterStartByte(state, kStx);
      continue;
    }
    state.frameLength = length;
    const DecodeResult result = DecodeCmrMessage(state);
    KeepBytesAfterFrame(state, length, kStx);
    if (result != DecodeResult::kNothing) return result;
  }
  return DecodeResult::kNothing;
}

DecodeResult DrainAtEndOfFile(InputDecoderState& state) {
  while (state.readerPhase > 0) {
    ResyncAfterStartByte(state, kStx);
    const DecodeResult result = TryBufferedFrames(state);
    if (result != DecodeResult::kNothing) return result;
  }
  return DecodeResult::kEndOfFile;
}

struct CmrHeader {
  int station = 0;
  int type = 0;
  int satellites = 0;
  uint32_t epochMs = 0;
  int clockValidity = 0;
};

CmrHeader ReadHeader(BitCursor& bits) {
  CmrHeader h;
  bits.Skip(3);  // version
  h.station = static_cast<int>(bits.U(5));
  h.type = static_cast<int>(bits.U(3));
  h.satellites = static_cast<int>(bits.U(5));
  h.epochMs = static_cast<uint32_t>(bits.U(18));
  h.clockValidity = static_cast<int>(bits.U(2));
  bits.Skip(12);  // clock offset
  return h;
}

double StrengthOfQuality(int quality) {
  return quality != 0 ? (2.0 * quality + 28.0) * 4.0 : 0.0;
}

// The slip counter of CMR stands where other sources keep their lock times.
uint8_t SlipFlag(InputDecoderState& state, int satellite, int slot, int slipCount) {
  float& stored = state.lastLockTime[satellite][slot];
  const bool slipped = stored != static_cast<float>(slipCount);
  stored = static_cast<float>(slipCount);
  return slipped ? 1 : 0;
}

DecodeResult DecodeObservables(InputDecoderState& state, BitCursor& bits, const CmrHeader& header,
                               unsigned dataBits) {
  if (header.clockValidity != 3) return DecodeResult::kNothing;
  // A time known only within its four-minute window needs a time near it: the last epoch's, or
  // the start time's for the first.
  if (!state.currentSeconds) return DecodeResult::kNothing;
  const double seconds = CmrEpochSeconds(header.epochMs, *state.currentSeconds);
  if (state.epoch.count == 0 || std::fabs(seconds - state.epoch.time) > 1e-9) {
    state.epoch.Clear();
    ++state.epochSerial;
  }
  state.currentSeconds = seconds;
  for (int i = 0; i < header.satellites; ++i) {
    const int prn = static_cast<int>(bits.U(5));
    const bool pCode = bits.U(1) != 0;
    const bool phaseValid = bits.U(1) != 0;
    const bool hasL2 = bits.U(1) != 0;
    const double code = static_cast<double>(bits.U(24));
    const double phase = static_cast<double>(bits.S(20));
    const int quality = static_cast<int>(bits.U(4));
    const int slips = static_cast<int>(bits.U(8));
    double l2CodeOffset = 0.0, l2PhaseOffset = 0.0;
    int l2Quality = 0, l2Slips = 0;
    if (hasL2) {
      bits.Skip(8);  // L2 code and phase flags
      l2CodeOffset = static_cast<double>(bits.S(16)) * 0.01;
      l2PhaseOffset = static_cast<double>(bits.S(20));
      l2Quality = static_cast<int>(bits.U(4));
      l2Slips = static_cast<int>(bits.U(8));
    }
    if (!bits.Ok() || bits.Position() > dataBits) return DecodeResult::kBadMessage;
    // Five bits hold PRN 1-31; 32 is sent as 0.
    const int satellite = SystemPrnToSatellite(kSysGps, prn == 0 ? 32 : prn);
    const int index = satellite != 0 ? FindOrAddSatellite(state.epoch, satellite, seconds) : -1;
    if (index < 0) continue;
    SatObservation& record = state.epoch.records[index];
    const double pseudorange = code * kL1CodeUnit;
    record.pseudorange[0] = pseudorange;
    record.phase[0] = phaseValid ? code * 0.125 - phase * std::ldexp(1.0, -8) : 0.0;
    record.strength[0] = StrengthOfQuality(quality);
    record.lli[0] = SlipFlag(state, satellite, 0, slips);
    // L1 from P(Y) tracking is the encrypted code under anti-spoofing, as is every L2.
    record.code[0] = static_cast<uint8_t>(pCode ? kObsCode1W : kObsCode1C);
    if (hasL2) {
      record.code[1] = kObsCode2W;
      record.pseudorange[1] = pseudorange + l2CodeOffset;
      record.phase[1] = pseudorange / kL2Wavelength - l2PhaseOffset * std::ldexp(1.0, -8);
      record.strength[1] = StrengthOfQuality(l2Quality);
      record.lli[1] = SlipFlag(state, satellite, 1, l2Slips);
    }
  }
  return DecodeResult::kEpoch;
}

DecodeResult DecodeReferenceLocation(InputDecoderState& state, BitCursor& bits) {
  const double x = static_cast<double>(bits.S(34)) * 0.001;
  const double y = static_cast<double>(bits.S(34)) * 0.001;
  const double z = static_cast<double>(bits.S(34)) * 0.001;
  const double height = static_cast<double>(bits.S(14)) * 0.001;
  bits.Skip(14 + 14);  // east and north offsets: the header's antenna delta stays the options' own
  if (!bits.Ok()) return DecodeResult::kBadMessage;
  state.station.x = x;
  state.station.y = y;
  state.station.z = z;
  state.station.antennaHeight = static_cast<float>(height);
  return DecodeResult::kStationInfo;
}

}  // namespace

double CmrEpochSeconds(uint32_t epochMs, double referenceSeconds) {
  const double within = epochMs * 0.001;
  double seconds = std::floor(referenceSeconds / kWindowSeconds) * kWindowSeconds + within;
  if (seconds - referenceSeconds > kWindowSeconds / 2) seconds -= kWindowSeconds;
  if (referenceSeconds - seconds > kWindowSeconds / 2) seconds += kWindowSeconds;
  return WrapIntoWeek(seconds);
}

DecodeResult FeedCmrByte(InputDecoderState& state, uint8_t byte) {
  if (state.readerPhase == 0 && byte != kStx) return DecodeResult::kNothing;
  if (state.readerPhase >= kFrameBufferSize) state.readerPhase = 0;
  state.frame[state.readerPhase++] = byte;
  return TryBufferedFrames(state);
}

DecodeResult ReadCmrFrame(InputDecoderState& state, std::istream& in) {
  for (int i = 0; i < kReadLimit; ++i) {
    const int byte = in.get();
    if (byte == std::char_traits<char>::eof()) return DrainAtEndOfFile(state);
    const DecodeResult result = FeedCmrByte(state, static_cast<uint8_t>(byte));
    if (result != DecodeResult::kNothing) return result;
  }
  return DecodeResult::kNothing;
}

DecodeResult DecodeCmrMessage(InputDecoderState& state) {
  // CMR+ (0x94) carries its reference data in pages of its own form: not converted.
  if (state.frame[2] != kTypeCmr) return DecodeResult::kNothing;
  const unsigned dataBytes = state.frame[3];
  BitCursor bits(state.frame.data() + 4, dataBytes);
  const CmrHeader header = ReadHeader(bits);
  if (!bits.Ok()) return DecodeResult::kBadMessage;
  if (header.type != 0 && header.type != 1) return DecodeResult::kNothing;
  if (!CheckStationId(state, header.station)) return DecodeResult::kBadMessage;
  if (header.type == 1) return DecodeReferenceLocation(state, bits);
  if (bits.Position() + static_cast<unsigned>(header.satellites) * kL1Bits > dataBytes * 8) {
    return DecodeResult::kBadMessage;
  }
  return DecodeObservables(state, bits, header, dataBytes * 8);
}
