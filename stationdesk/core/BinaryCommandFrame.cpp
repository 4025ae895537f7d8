/*
 * Assembles command frames by appending fields in wire order, so the checksum can be taken over
 * everything already in the buffer.
 */
#include "stationdesk/core/BinaryCommandFrame.h"

#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

// Least significant byte first: 0x6668 in two bytes becomes 68 66.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> BuildCommandFrame(uint16_t messageId, std::span<const uint8_t> payload) {
  if (payload.size() > 0xFFFF) return {};
  std::vector<uint8_t> frame{0xAA, 0x44, 0x12, 0x0A};
  frame.reserve(14 + payload.size());
  PutLe(frame, messageId, 2);
  PutLe(frame, 0, 2);
  PutLe(frame, static_cast<uint32_t>(payload.size()), 2);
  frame.insert(frame.end(), payload.begin(), payload.end());
  // Must stay last, as the CRC covers the header and payload.
  PutLe(frame, Crc32(frame.data(), frame.size()), 4);
  return frame;
}

std::vector<uint8_t> IdentityRequestFrame() {
  return BuildCommandFrame(LinkHello, {});
}
