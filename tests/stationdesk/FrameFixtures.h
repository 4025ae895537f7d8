#pragma once
// Builds receiver byte streams for tests, written apart from the decoder: its own CRC-24Q and
// GPS parity, so a fault in the decoder's copies cannot hide in the fixtures.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

Bytes Text(std::string_view text);
Bytes Concat(std::initializer_list<Bytes> parts);

// 0xAA 0x44 0x12 frame with the given header length (0 encodes 10) and body.
Bytes BinaryLog(uint16_t messageId, const Bytes& body, uint8_t headerLength = 28);
// A reply frame with header length byte 1: status at byte 10, message length as given.
Bytes ResultReply(uint16_t messageId, uint8_t status);
Bytes WithBadCrc(Bytes frame);

// RTCM 3 frame: 0xD3, 10-bit length, payload whose first 12 bits are the message type.
Bytes Rtcm3Frame(uint16_t messageType, size_t payloadLength);
// CMR frame: STX, status, type, length, data, checksum, ETX.
Bytes CmrFrame(uint8_t type, const Bytes& data);
// RTCM 2 frames in 6-of-8 bytes, one continuous word stream: header words and the given number
// of data words per frame.
struct Rtcm2Message {
  unsigned type;
  unsigned dataWords;
};
Bytes Rtcm2Frames(std::initializer_list<Rtcm2Message> messages);
inline Bytes Rtcm2Frame(unsigned type, unsigned dataWords) {
  return Rtcm2Frames({{type, dataWords}});
}

uint32_t BitwiseCrc24q(const uint8_t* data, size_t count);

// A recording under tests/fixtures, named from there (one copy serves every program's tests):
// its path, and its bytes (empty when it is missing).
std::string FixturePath(std::string_view name);
Bytes ReadFixture(std::string_view name);

// The receiver binary frames of a stream found by a plain scan, apart from the decoder: at each
// sync the frame is taken when its CRC-32 holds, else the scan moves on by one byte.
std::vector<Bytes> ScanBinaryFrames(const Bytes& bytes);

}  // namespace fixtures
