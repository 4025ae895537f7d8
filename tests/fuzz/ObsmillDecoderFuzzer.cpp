// One of Obsmill's stream decoders over a whole recording, frame by frame, as the conversion
// reads it. ZELMOR_FUZZ_FORMAT picks the decoder (the conversion's source format number).

#include "obsmill/CmrDecoder.h"
#include "obsmill/InputDecoderState.h"
#include "obsmill/ObsTypes.h"
#include "obsmill/ReceiverLogReader.h"
#include "obsmill/Rtcm3Decoder.h"
#include "obsmill/UbxDecoder.h"
#include "tests/fuzz/FrameChecksums.h"

#include <memory>
#include <sstream>
#include <string>

namespace {

using FrameReader = DecodeResult (*)(InputDecoderState&, std::istream&);

#if ZELMOR_FUZZ_FORMAT == 0
constexpr FrameReader kReader = ReadUbxFrame;
[[maybe_unused]] constexpr auto kFix = FixUbxChecksums;
#elif ZELMOR_FUZZ_FORMAT == 1
constexpr FrameReader kReader = ReadReceiverLogFrame;
[[maybe_unused]] constexpr auto kFix = FixReceiverLogCrcs;
#elif ZELMOR_FUZZ_FORMAT == 2
constexpr FrameReader kReader = ReadRtcm3Frame;
[[maybe_unused]] constexpr auto kFix = FixRtcm3Crcs;
#elif ZELMOR_FUZZ_FORMAT == 8
constexpr FrameReader kReader = ReadCmrFrame;
[[maybe_unused]] constexpr auto kFix = FixCmrChecksums;
#else
#error "ZELMOR_FUZZ_FORMAT names no decoder"
#endif

// One state for every input: it is large, and each run starts with a reset as a conversion does.
InputDecoderState& State() {
  static const std::unique_ptr<InputDecoderState> state = std::make_unique<InputDecoderState>();
  return *state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
#ifdef ZELMOR_FIX_CHECKSUMS
  kFix(bytes);
#endif
  InputDecoderState& state = State();
  ResetDecoderState(state);
#if ZELMOR_FUZZ_FORMAT == 2 || ZELMOR_FUZZ_FORMAT == 8
  // Streams that carry only the time of week are placed in a week, as the conversion does.
  state.currentWeek = 2280;
  state.currentSeconds = 345600.0;
#endif
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  while (kReader(state, in) != DecodeResult::kEndOfFile) {
  }
  return 0;
}
