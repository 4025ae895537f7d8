/*
 * Builds one XMODEM-1K packet ready to send, closed by a CRC or a plain checksum.
 */
#include "flashloader/XmodemPacket.h"

#include "stationdesk/core/gnss/GnssHelpers.h"

#include <algorithm>

namespace flashloader {

uint16_t Crc16Xmodem(const uint8_t* data, size_t count) {
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    // The byte enters at the top of the register. A single 0x01 gives 0x0100, seven shifts make it
    // 0x8000, and the eighth pushes the bit out and leaves 0x1021.
    crc = static_cast<uint16_t>(crc ^ (data[i] << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

std::vector<uint8_t> BuildXmodemPacket(uint8_t block, const uint8_t* data, size_t count,
                                       bool crcMode) {
  count = std::min(count, kXmodemBlockSize);
  // Filling the whole packet with padding first means a short block needs no extra step, and the
  // check value below covers the padding too.
  std::vector<uint8_t> packet(crcMode ? kCrcPacketSize : kChecksumPacketSize, kPadding);
  packet[0] = kStx;
  packet[1] = block;
  packet[2] = static_cast<uint8_t>(255 - block);
  std::copy(data, data + count, packet.begin() + 3);
  const uint8_t* payload = packet.data() + 3;
  if (crcMode) {
    const uint16_t crc = Crc16Xmodem(payload, kXmodemBlockSize);
    packet[3 + kXmodemBlockSize] = static_cast<uint8_t>(crc >> 8);
    packet[4 + kXmodemBlockSize] = static_cast<uint8_t>(crc & 0xFF);
  } else {
    packet[3 + kXmodemBlockSize] = Checksum8(payload, kXmodemBlockSize);
  }
  return packet;
}

}  // namespace flashloader
