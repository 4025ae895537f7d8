/*
 * Builds byte streams in the receiver's formats, and finds binary frames in recorded ones with a
 * plain scan. The frame builders write header and body first and the checksum last, because it
 * covers what is already in the buffer. The RTCM 2 builder works on 24-bit words instead and
 * carries two parity bits from word to word. CRC-24Q and the word parity are computed here, while
 * the binary frames use the Crc32 function that is included.
 */
#include "tests/stationdesk/FrameFixtures.h"

#include <fstream>
#include <iterator>

#include "stationdesk/core/gnss/GnssHelpers.h"

namespace fixtures {

namespace {

// Writes the low byte first: 48 in two bytes becomes 30 00 in hex.
void PutLe(Bytes& out, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendCrc32(Bytes& frame) {
  PutLe(frame, Crc32(frame.data(), frame.size()), 4);
}

// GPS parity of one word (ICD-GPS-200), from the source data bits and the previous D29*, D30*.
uint32_t Parity(uint32_t data, unsigned d29, unsigned d30) {
  // Bits are numbered from 1 at the top, as in the standard: d(1) is bit 23 of data and d(24) is
  // bit 0.
  auto d = [&](int i) { return (data >> (24 - i)) & 1u; };
  auto sum = [&](std::initializer_list<int> bits) {
    unsigned s = 0;
    for (int b : bits) s ^= d(b);
    return s;
  };
  unsigned p25 = d29 ^ sum({1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 17, 18, 20, 23});
  unsigned p26 = d30 ^ sum({2, 3, 4, 6, 7, 11, 12, 13, 14, 15, 18, 19, 21, 24});
  unsigned p27 = d29 ^ sum({1, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 19, 20, 22});
  unsigned p28 = d30 ^ sum({2, 4, 5, 6, 8, 9, 13, 14, 15, 16, 17, 20, 21, 23});
  unsigned p29 = d30 ^ sum({1, 3, 5, 6, 7, 9, 10, 14, 15, 16, 17, 18, 21, 22, 24});
  unsigned p30 = d29 ^ sum({3, 5, 6, 8, 9, 10, 11, 13, 15, 19, 22, 23, 24});
  // D29 ends up in bit 1 and D30 in bit 0, where Rtcm2Frames picks them up for the next word.
  return (p25 << 5) | (p26 << 4) | (p27 << 3) | (p28 << 2) | (p29 << 1) | p30;
}

}  // namespace

Bytes Text(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

std::string FixturePath(std::string_view name) {
  return std::string(ZELMOR_FIXTURES "/").append(name);
}

Bytes ReadFixture(std::string_view name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Bytes> ScanBinaryFrames(const Bytes& b) {
  auto le = [&b](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
  };
  std::vector<Bytes> frames;
  // The loop bound leaves 10 readable bytes at i, enough for the length field at bytes 8 and 9.
  for (size_t i = 0; i + 10 <= b.size();) {
    if (b[i] == 0xAA && b[i + 1] == 0x44 && b[i + 2] == 0x12) {
      size_t total = (b[i + 3] ? b[i + 3] : 10) + le(i + 8, 2);
      // The size test must come first, since it keeps both the CRC and the read of the stored
      // value inside the buffer. With header 28 and length 48, total is 76, the CRC sits at i + 76
      // and the scan goes on at i + 80.
      if (i + total + 4 <= b.size() && Crc32(&b[i], total) == le(i + total, 4)) {
        frames.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(i),
                            b.begin() + static_cast<std::ptrdiff_t>(i + total + 4));
        i += total + 4;
        continue;
      }
    }
    ++i;
  }
  return frames;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Ten bytes are always written, then filler up to the header length. A length from 1 to 9
// therefore adds no filler and leaves a header longer than it claims.
Bytes BinaryLog(uint16_t messageId, const Bytes& body, uint8_t headerLength) {
  size_t header = headerLength == 0 ? 10 : headerLength;
  Bytes frame{0xAA, 0x44, 0x12, headerLength};
  PutLe(frame, messageId, 2);
  PutLe(frame, 0, 2);
  PutLe(frame, body.size(), 2);
  while (frame.size() < header) frame.push_back(static_cast<uint8_t>(frame.size()));
  frame.insert(frame.end(), body.begin(), body.end());
  AppendCrc32(frame);
  return frame;
}

Bytes ResultReply(uint16_t messageId, uint8_t status) {
  // Header length 1: the frame ends after message length + 5 bytes; byte 10 is the status.
  Bytes frame{0xAA, 0x44, 0x12, 1};
  PutLe(frame, messageId, 2);
  PutLe(frame, 0, 2);
  PutLe(frame, 10, 2);
  frame.push_back(status);
  AppendCrc32(frame);
  return frame;
}

// Takes a copy, so the caller's frame stays good. XOR with a nonzero value is sure to change the
// last byte; the frame must not be empty.
Bytes WithBadCrc(Bytes frame) {
  frame.back() ^= 0x5A;
  return frame;
}

uint32_t BitwiseCrc24q(const uint8_t* data, size_t count) {
  uint32_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    crc ^= uint32_t{data[i]} << 16;
    for (int bit = 0; bit < 8; ++bit) {
      crc <<= 1;
      // The constant includes bit 24, so the XOR also clears the bit just shifted out and crc
      // stays within 24 bits.
      if (crc & 0x1000000) crc ^= 0x1864CFB;
    }
  }
  return crc & 0xFFFFFF;
}

Bytes Rtcm3Frame(uint16_t messageType, size_t payloadLength) {
  Bytes frame{0xD3, static_cast<uint8_t>((payloadLength >> 8) & 0x03),
              static_cast<uint8_t>(payloadLength & 0xFF)};
  for (size_t i = 0; i < payloadLength; ++i) frame.push_back(static_cast<uint8_t>(i * 7 + 1));
  if (payloadLength >= 2) {
    // Must happen before the CRC is taken. Type 1005 is 3ED in hex: 3E goes into the first payload
    // byte and D into the upper half of the second, whose lower half keeps its filler.
    frame[3] = static_cast<uint8_t>(messageType >> 4);
    frame[4] = static_cast<uint8_t>(((messageType & 0x0F) << 4) | (frame[4] & 0x0F));
  }
  uint32_t crc = BitwiseCrc24q(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(crc >> 16));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  frame.push_back(static_cast<uint8_t>(crc));
  return frame;
}

Bytes CmrFrame(uint8_t type, const Bytes& data) {
  Bytes frame{0x02, 0x00, type, static_cast<uint8_t>(data.size())};
  frame.insert(frame.end(), data.begin(), data.end());
  uint8_t sum = 0;
  // Starts at 1 because the checksum leaves out the STX, and wraps at 256: type 0x93 with 12 bytes
  // of 0x21 adds up to 555, stored as 0x2B.
  for (size_t i = 1; i < frame.size(); ++i) sum = static_cast<uint8_t>(sum + frame[i]);
  frame.push_back(sum);
  frame.push_back(0x03);
  return frame;
}

Bytes Rtcm2Frames(std::initializer_list<Rtcm2Message> messages) {
  std::vector<uint32_t> words;
  for (const auto& m : messages) {
    words.push_back((0x66u << 16) | ((m.type & 0x3F) << 10) | 123u);
    words.push_back((1234u << 11) | (1u << 8) | ((m.dataWords & 0x1F) << 3));
    for (unsigned i = 0; i < m.dataWords; ++i)
      words.push_back((0x5A5A5Au + (i + m.type) * 0x010203u) & 0xFFFFFF);
  }

  Bytes out;
  // Both bits run on across frames, so frames meant as one continuous stream must come from a
  // single call; each call starts again from zero.
  unsigned d29 = 0, d30 = 0;
  for (uint32_t data : words) {
    // A word is sent inverted when the previous word ended in a set D30, but its parity is still
    // taken from the data before inversion.
    uint32_t sent = d30 ? (~data & 0xFFFFFF) : data;
    uint32_t parity = Parity(data, d29, d30);
    uint32_t word = (sent << 6) | parity;
    for (int byteIndex = 0; byteIndex < 5; ++byteIndex) {
      uint8_t byte = 0x40;
      for (int bit = 0; bit < 6; ++bit) {
        // The bit sent first goes into the lowest bit of the byte. The preamble 0x66 starts with
        // 011001, which gives 0x66, the letter f; inverted it gives 0x59, the letter Y. That is
        // why the decoder tests put these letters into text.
        int position = 29 - (byteIndex * 6 + bit);
        byte |= static_cast<uint8_t>(((word >> position) & 1u) << bit);
      }
      out.push_back(byte);
    }
    d29 = (parity >> 1) & 1;
    d30 = parity & 1;
  }
  return out;
}

}  // namespace fixtures
