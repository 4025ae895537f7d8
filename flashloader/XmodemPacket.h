#pragma once
// XMODEM-1K framing: the CRC-16 and the packet layout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace flashloader {

inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEot = 0x04;
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;
inline constexpr uint8_t kCan = 0x18;
inline constexpr uint8_t kCrcRequest = 'C';
inline constexpr uint8_t kPadding = 0x1A;

inline constexpr size_t kXmodemBlockSize = 1024;
inline constexpr size_t kCrcPacketSize = kXmodemBlockSize + 5;
inline constexpr size_t kChecksumPacketSize = kXmodemBlockSize + 4;

// Polynomial 0x1021, start value 0, no reflection, no final inversion.
uint16_t Crc16Xmodem(const uint8_t* data, size_t count);

// STX, block, 255 - block, the data padded with 0x1A to 1024 bytes, then the CRC-16 high byte
// first (crcMode) or the 8-bit sum. `count` must not exceed 1024.
std::vector<uint8_t> BuildXmodemPacket(uint8_t block, const uint8_t* data, size_t count,
                                       bool crcMode);

}  // namespace flashloader
