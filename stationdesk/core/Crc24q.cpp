#include "stationdesk/core/Crc24q.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeCrc24qTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i << 16;
    for (int bit = 0; bit < 8; ++bit) {
      crc <<= 1;
      if (crc & 0x1000000) crc ^= 0x1864CFB;
    }
    table[i] = crc & 0xFFFFFF;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrc24qTable = MakeCrc24qTable();

}  // namespace

uint32_t Crc24q(const uint8_t* data, size_t count) {
  uint32_t crc = 0;
  for (size_t i = 0; i < count; ++i)
    crc = ((crc << 8) & 0xFFFFFF) ^ kCrc24qTable[((crc >> 16) ^ data[i]) & 0xFF];
  return crc;
}
