#include "obsmill/ReceiverLogReader.h"

#include "obsmill/ReceiverLogDecoder.h"

namespace {

constexpr uint8_t kSync[3] = {0xAA, 0x44, 0x12};
constexpr int kHuntLimit = 4096;
constexpr uint32_t kLeadLength = 10;  // sync, header length, id, type, port, body length

bool ReadExactly(std::istream& in, uint8_t* into, size_t count)
{
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    return static_cast<size_t>(in.gcount()) == count;
}

// 0 found, -2 end of the source, 1 gave up for this call.
int HuntSync(InputDecoderState& state, std::istream& in)
{
    auto& window = state.syncWindow;
    for (int i = 0; i < kHuntLimit; ++i) {
        const int byte = in.get();
        if (byte == std::char_traits<char>::eof()) return -2;
        window[0] = window[1];
        window[1] = window[2];
        window[2] = static_cast<uint8_t>(byte);
        if (window[0] == kSync[0] && window[1] == kSync[1] && window[2] == kSync[2]) {
            window.fill(0);
            return 0;
        }
    }
    return 1;
}

// Header length as the frame gives it: 0 stands for the 10-byte command-frame header.
uint32_t EffectiveHeaderLength(uint8_t field)
{
    return field == 0 ? kLeadLength : field;
}

}  // namespace

int ReadReceiverLogFrame(InputDecoderState& state, std::istream& in)
{
    if (state.readerPhase == 0) {
        const int hunt = HuntSync(state, in);
        if (hunt == -2) return DecodeResult::kEndOfFile;
        if (hunt == 1) return DecodeResult::kNothing;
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
    const uint32_t bodyLength = static_cast<uint32_t>(state.frame[8] | state.frame[9] << 8);
    const uint32_t frameLength = headerLength + bodyLength;
    if (bodyLength > kMaxReceiverLogBody || frameLength < kLeadLength ||
        frameLength + 4 > kFrameBufferSize) {
        return DecodeResult::kBadMessage;
    }
    if (!ReadExactly(in, state.frame.data() + kLeadLength, frameLength + 4 - kLeadLength)) {
        return DecodeResult::kEndOfFile;
    }
    state.headerLength = headerLength;
    state.frameLength = frameLength;
    return DecodeReceiverLogMessage(state);
}
