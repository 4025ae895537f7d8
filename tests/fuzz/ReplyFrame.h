#pragma once
// A receiver reply frame around a payload, as the configuration and Wi-Fi codecs take it: the
// header (its length byte 0 for ten bytes, the id, the payload's length) and a CRC the codecs do
// not look at.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "stationdesk/core/BinaryFrame.h"

namespace fuzz {

inline std::vector<uint8_t> ReplyFrame(uint16_t id, std::span<const uint8_t> payload) {
  constexpr size_t kHeader = 10;
  const size_t length = std::min<size_t>(payload.size(), 0xFFFF);
  std::vector<uint8_t> frame(kHeader + length + BinaryFrame::kCrcSize, 0);
  frame[0] = 0xAA;
  frame[1] = 0x44;
  frame[2] = 0x12;
  frame[4] = static_cast<uint8_t>(id);
  frame[5] = static_cast<uint8_t>(id >> 8);
  frame[8] = static_cast<uint8_t>(length);
  frame[9] = static_cast<uint8_t>(length >> 8);
  std::copy_n(payload.begin(), length, frame.begin() + kHeader);
  return frame;
}

}  // namespace fuzz
