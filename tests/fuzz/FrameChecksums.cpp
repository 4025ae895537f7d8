#include "tests/fuzz/FrameChecksums.h"

#include "obsmill/UbxDecoder.h"
#include "stationdesk/core/gnss/Crc24q.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

#include <array>
#include <cstddef>

namespace {

// Calls fix(at) for every start position; fix gives the frame's length, or 0 when none fits.
template <class Fix>
void ScanFrames(std::vector<uint8_t>& bytes, Fix fix) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = fix(at);
    at += length > 0 ? length : 1;
  }
}

}  // namespace

void FixReceiverLogCrcs(std::vector<uint8_t>& bytes) {
  ScanFrames(bytes, [&bytes](size_t at) -> size_t {
    const size_t left = bytes.size() - at;
    uint8_t* f = bytes.data() + at;
    if (left < 10 || f[0] != 0xAA || f[1] != 0x44 || f[2] != 0x12) return 0;
    const size_t header = f[3] == 0 ? 10 : f[3];
    const size_t body = static_cast<size_t>(f[8] | f[9] << 8);
    const size_t total = header + body;
    if (total < 10 || total + 4 > left) return 0;
    const uint32_t crc = Crc32(f, total);
    for (int i = 0; i < 4; ++i)
      f[total + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    return total + 4;
  });
}

void FixRtcm3Crcs(std::vector<uint8_t>& bytes) {
  ScanFrames(bytes, [&bytes](size_t at) -> size_t {
    const size_t left = bytes.size() - at;
    uint8_t* f = bytes.data() + at;
    if (left < 6 || f[0] != 0xD3) return 0;
    const size_t length = static_cast<size_t>((f[1] & 0x03) << 8 | f[2]) + 3;
    if (length + 3 > left) return 0;
    const uint32_t crc = Crc24q(f, length);
    f[length] = static_cast<uint8_t>(crc >> 16);
    f[length + 1] = static_cast<uint8_t>(crc >> 8);
    f[length + 2] = static_cast<uint8_t>(crc);
    return length + 3;
  });
}

void FixUbxChecksums(std::vector<uint8_t>& bytes) {
  ScanFrames(bytes, [&bytes](size_t at) -> size_t {
    const size_t left = bytes.size() - at;
    uint8_t* f = bytes.data() + at;
    if (left < 8 || f[0] != 0xB5 || f[1] != 0x62) return 0;
    const size_t total = static_cast<size_t>(f[4] | f[5] << 8) + 8;
    if (total > left) return 0;
    const std::array<uint8_t, 2> sum = UbxChecksum(f, total);
    f[total - 2] = sum[0];
    f[total - 1] = sum[1];
    return total;
  });
}

void FixCmrChecksums(std::vector<uint8_t>& bytes) {
  ScanFrames(bytes, [&bytes](size_t at) -> size_t {
    const size_t left = bytes.size() - at;
    uint8_t* f = bytes.data() + at;
    if (left < 6 || f[0] != 0x02) return 0;
    const size_t total = static_cast<size_t>(f[3]) + 6;
    if (total > left) return 0;
    f[total - 2] = Checksum8(f + 1, total - 3);
    f[total - 1] = 0x03;
    return total;
  });
}

void FixNmeaChecksums(std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    size_t last = end;
    if (last > begin && text[last - 1] == '\r') --last;
    if (last - begin >= 4 && text[begin] == '$' && text[last - 3] == '*') {
      uint8_t sum = 0;
      for (size_t i = begin + 1; i < last - 3; ++i) sum ^= static_cast<uint8_t>(text[i]);
      text[last - 2] = kHex[sum >> 4];
      text[last - 1] = kHex[sum & 0x0F];
    }
    begin = end + 1;
  }
}
