#pragma once
// The byte-level hunting every framed source shares: finding a sync pattern in the stream, and
// moving on inside a buffered frame after a failed one.

#include "obsmill/InputDecoderState.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <span>

bool ReadExactly(std::istream& in, uint8_t* into, size_t count);

// Reads until the last bytes read equal sync (at most 3 bytes; the window lives in the state).
// 0 found, -2 end of the source, 1 gave up for this call after a few thousand bytes.
int HuntSync(InputDecoderState& state, std::istream& in, std::span<const uint8_t> sync);

// A failed frame: the hunt goes on at the byte after its start byte, so a bogus length cannot
// swallow the real frames inside it.
void ResyncAfterStartByte(InputDecoderState& state, uint8_t startByte);

// Where the frame whose sync the hunt just found began; -1 when the source cannot go back.
std::streampos FrameStartBehind(std::istream& in, size_t syncBytes);
// A frame read from the stream that failed its check or that the end of the source cut: the
// hunt goes on at the byte after its start, so a header claiming more bytes than its frame has
// swallows no frame after it. False when the source cannot go back.
bool HuntAgainAfter(std::istream& in, std::streampos frameStart);

// Bytes read past a frame (after a resync) stay for the next frame, from its next start byte on.
void KeepBytesAfterFrame(InputDecoderState& state, unsigned frameBytes, uint8_t startByte);
