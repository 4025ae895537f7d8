#include "obsmill/ReceiverLogReader.h"

#include "obsmill/FrameHunt.h"

#include "obsmill/ReceiverLogDecoder.h"
#include "stationdesk/core/gnss/ByteReader.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

constexpr uint8_t kSync[3] = {0xAA, 0x44, 0x12};
constexpr uint32_t kLeadLength = 10;  // sync, header length, id, type, port, body length

// Header length as the frame gives it: 0 stands for the 10-byte command-frame header.
uint32_t EffectiveHeaderLength(uint8_t field) {
  return field == 0 ? kLeadLength : field;
}

}  // namespace

DecodeResult ReadReceiverLogFrame(InputDecoderState& state, std::istream& in) {
  std::streampos start(-1);
  if (state.readerPhase == 0) {
    const int hunt = HuntSync(state, in, kSync);
    if (hunt == -2) return DecodeResult::kEndOfFile;
    if (hunt == 1) return DecodeResult::kNothing;
    start = FrameStartBehind(in, sizeof kSync);
    state.frame[0] = kSync[0];
    state.frame[1] = kSync[1];
    state.frame[2] = kSync[2];
    state.readerPhase = 3;
  }
  if (!ReadExactly(in, state.frame.data() + 3, kLeadLength - 3)) {
    state.readerPhase = 0;
    return DecodeResult::kEndOfFile;
  }
  state.readerPhase = 0;
  const uint32_t headerLength = EffectiveHeaderLength(state.frame[3]);
  const uint32_t bodyLength = ByteReader(state.frame).U16le(8).value_or(0);
  const uint32_t frameLength = headerLength + bodyLength;
  if (bodyLength > kMaxReceiverLogBody || frameLength < kLeadLength ||
      frameLength + 4 > kFrameBufferSize) {
    return DecodeResult::kBadMessage;
  }
  const bool whole =
      ReadExactly(in, state.frame.data() + kLeadLength, frameLength + 4 - kLeadLength);
  const bool checked =
      whole && Crc32(state.frame.data(), frameLength) ==
                   ByteReader(std::span<const uint8_t>(state.frame.data(), frameLength + 4))
                       .U32le(frameLength);
  if (!checked) {
    // A cut frame: the frames its claimed length covers are read after all.
    // One that the end of the file cut is no bad message: the recording just ends there.
    if (HuntAgainAfter(in, start))
      return whole ? DecodeResult::kBadMessage : DecodeResult::kNothing;
    return whole ? DecodeResult::kBadMessage : DecodeResult::kEndOfFile;
  }
  state.headerLength = headerLength;
  state.frameLength = frameLength;
  return DecodeReceiverLogMessage(state);
}
