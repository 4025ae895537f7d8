#pragma once
// Frames of the receiver binary log: sync 0xAA 0x44 0x12, header, body, CRC-32.

#include "obsmill/InputDecoderState.h"

#include <istream>

inline constexpr uint32_t kMaxReceiverLogBody = 8160;

// Reads at most one frame from the stream and decodes it. A stream in error reads as the end
// of the source (-2); the caller tells the two apart by the stream's bad() state.
DecodeResult ReadReceiverLogFrame(InputDecoderState& state, std::istream& in);
