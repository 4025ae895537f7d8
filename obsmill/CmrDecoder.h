#pragma once
// CMR streams (GPS only): framing with its 8-bit sum and end byte, GPS observables and the
// reference station location. CMR carries a time within four minutes only: the epochs are placed
// next to the conversion's current time, which the start time of the recording provides.

#include "obsmill/InputDecoderState.h"

#include <istream>

// Reads bytes until a frame gives a non-zero result, at most 4096 bytes per call.
DecodeResult ReadCmrFrame(InputDecoderState& state, std::istream& in);
// One byte of the stream.
DecodeResult FeedCmrByte(InputDecoderState& state, uint8_t byte);
// Decodes the verified frame in the state's frame buffer (frameLength bytes, STX to ETX).
DecodeResult DecodeCmrMessage(InputDecoderState& state);

// Seconds of week of a CMR epoch time (milliseconds within four minutes) nearest the reference.
double CmrEpochSeconds(uint32_t epochMs, double referenceSeconds);
