#pragma once
// Packs most-significant-bit-first fields for test messages (RTCM 3, CMR, navigation strings),
// from the message layouts alone.

#include "stationdesk/core/gnss/Crc24q.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class BitWriter {
 public:
  // Two's complement for negative values, up to 64 bits (longer runs of zeros: Zeros).
  BitWriter& Put(int64_t value, unsigned count) {
    const uint64_t raw = static_cast<uint64_t>(value);
    for (unsigned done = 0; done < count;) {
      const unsigned take = count - done > 32 ? count - done - 32 : count - done;
      const unsigned shift = count - done - take;
      Grow(pos_ + take);
      SetBits(bytes_.data(), pos_, take,
              static_cast<uint32_t>(raw >> shift & ((uint64_t{1} << take) - 1)));
      pos_ += take;
      done += take;
    }
    return *this;
  }
  BitWriter& Zeros(unsigned count) {
    for (; count > 32; count -= 32) Put(0, 32);
    return Put(0, count);
  }
  // Sign bit and magnitude.
  BitWriter& PutSignMagnitude(int64_t value, unsigned count) {
    Put(value < 0 ? 1 : 0, 1);
    return Put(value < 0 ? -value : value, count - 1);
  }
  unsigned Bits() const { return pos_; }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = bytes_;
    out.resize((pos_ + 7) / 8);
    return out;
  }

 private:
  void Grow(unsigned bits) {
    if (bytes_.size() * 8 < bits) bytes_.resize((bits + 7) / 8 + 8, 0);
  }
  // Starts non-empty: growing from an empty vector trips a g++ 12 array-bounds false positive at
  // -O3.
  std::vector<uint8_t> bytes_ = std::vector<uint8_t>(64, 0);
  unsigned pos_ = 0;
};

// 0xD3, the 10-bit length, the payload and its CRC-24Q.
inline std::vector<uint8_t> RtcmFrame(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> frame(3 + payload.size());
  frame[0] = 0xD3;
  frame[1] = static_cast<uint8_t>(payload.size() >> 8 & 0x03);
  frame[2] = static_cast<uint8_t>(payload.size() & 0xFF);
  std::copy(payload.begin(), payload.end(), frame.begin() + 3);
  const uint32_t crc = Crc24q(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(crc >> 16));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  frame.push_back(static_cast<uint8_t>(crc));
  return frame;
}
