#pragma once
// A real receiver recording with event marks added: MARKTIME frames are put into the stream
// after the first frame at or after each mark's time. The frames are found by their sync bytes
// and lengths alone, not through the decoder under test.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/obsmill/LogFrameBuilder.h"

namespace fixture {

struct FrameTime {
  std::size_t end = 0;  // offset after the frame
  uint16_t week = 0;
  uint32_t milliseconds = 0;
};

inline std::vector<FrameTime> FrameTimes(const std::string& bytes) {
  std::vector<FrameTime> frames;
  std::size_t at = 0;
  const auto u8 = [&](std::size_t k) { return static_cast<uint8_t>(bytes[k]); };
  while (at + 28 <= bytes.size()) {
    if (u8(at) != 0xAA || u8(at + 1) != 0x44 || u8(at + 2) != 0x12) {
      ++at;
      continue;
    }
    const std::size_t header = u8(at + 3);
    const std::size_t body = u8(at + 8) | (u8(at + 9) << 8);
    const std::size_t end = at + header + body + 4;
    if (header < 28 || end > bytes.size()) {
      ++at;
      continue;
    }
    FrameTime frame;
    frame.end = end;
    frame.week = static_cast<uint16_t>(u8(at + 14) | (u8(at + 15) << 8));
    frame.milliseconds = u8(at + 16) | (u8(at + 17) << 8) | (u8(at + 18) << 16) |
                         (static_cast<uint32_t>(u8(at + 19)) << 24);
    frames.push_back(frame);
    at = end;
  }
  return frames;
}

// markSeconds: seconds of week of each mark, ascending.
inline std::string WithEventMarks(const std::string& bytes, uint16_t week,
                                  const std::vector<double>& markSeconds) {
  std::string out;
  std::size_t copied = 0;
  std::size_t next = 0;
  for (const FrameTime& frame : FrameTimes(bytes)) {
    if (next < markSeconds.size() && frame.week == week &&
        frame.milliseconds >= markSeconds[next] * 1000.0) {
      out += bytes.substr(copied, frame.end - copied);
      copied = frame.end;
      const auto mark = MarkTimeFrame(week, frame.milliseconds, markSeconds[next]);
      out.append(reinterpret_cast<const char*>(mark.data()), mark.size());
      ++next;
    }
  }
  return out + bytes.substr(copied);
}

}  // namespace fixture
