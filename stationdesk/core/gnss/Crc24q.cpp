#include "stationdesk/core/gnss/Crc24q.h"

#include <array>

namespace {

// Three tables: the 24-bit register takes three bytes a step, as every RTCM 3 frame of a link
// or a recording is checked.
using Crc24qTables = std::array<std::array<uint32_t, 256>, 3>;

constexpr Crc24qTables MakeCrc24qTables() {
  Crc24qTables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i << 16;
    for (int bit = 0; bit < 8; ++bit) {
      crc <<= 1;
      if (crc & 0x1000000) crc ^= 0x1864CFB;
    }
    tables[0][i] = crc & 0xFFFFFF;
  }
  // tables[n][i]: the byte i followed by n zero bytes.
  for (size_t n = 1; n < tables.size(); ++n)
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t previous = tables[n - 1][i];
      tables[n][i] = ((previous << 8) & 0xFFFFFF) ^ tables[0][previous >> 16];
    }
  return tables;
}

constexpr Crc24qTables kCrc24qTables = MakeCrc24qTables();

}  // namespace

uint32_t Crc24q(const uint8_t* data, size_t count) {
  const auto& t = kCrc24qTables;
  uint32_t crc = 0;
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const uint32_t x = crc ^ (uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2]);
    crc = t[2][x >> 16] ^ t[1][(x >> 8) & 0xFF] ^ t[0][x & 0xFF];
  }
  for (; i < count; ++i) crc = ((crc << 8) & 0xFFFFFF) ^ t[0][((crc >> 16) ^ data[i]) & 0xFF];
  return crc;
}
