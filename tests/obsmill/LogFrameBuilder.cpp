/*
 * Builds binary receiver log frames in memory, so that tests can feed a decoder known values.
 * Values are appended to a body in call order, and Build wraps that body in a header and a closing
 * CRC. The range and mark functions lay out whole messages on top of this, and their frames can be
 * joined into one recording and written to disk.
 */
#include "tests/obsmill/LogFrameBuilder.h"

#include "stationdesk/core/gnss/GnssHelpers.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Shifting makes the byte order independent of the host: 0x0102 in 2 bytes becomes 02 01. Bits
// above the requested width are dropped.
void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Bit 0 is the lowest bit of byte 0, and a field may cross bytes: 36 bits from bit 60 run from the
// middle of byte 7 to the end of byte 11. Bits are only ever set, so the record must start zeroed.
void PutBitsLe(uint8_t* record, unsigned first, unsigned count, uint64_t value) {
  for (unsigned i = 0; i < count; ++i) {
    const unsigned bit = first + i;
    if (value >> i & 1) record[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  }
}

}  // namespace

// The masks keep a value that is too large from spilling into the neighbouring fields. Signal 9
// alone contributes 9 << 21, or 0x01200000.
uint32_t StatusWord(unsigned systemField, unsigned signalType, bool secondAntenna, bool phaseLock,
                    bool parityKnown, bool codeLocked) {
  uint32_t word = 4;  // a tracking state
  word |= (phaseLock ? 1u : 0u) << 10;
  word |= (parityKnown ? 1u : 0u) << 11;
  word |= (codeLocked ? 1u : 0u) << 12;
  word |= (systemField & 7u) << 16;
  word |= (secondAntenna ? 1u : 0u) << 19;
  word |= (signalType & 31u) << 21;
  return word;
}

LogFrameBuilder::LogFrameBuilder(uint16_t id, uint16_t week, uint32_t milliseconds)
    : id_(id), week_(week), milliseconds_(milliseconds) {}

LogFrameBuilder& LogFrameBuilder::U8(uint8_t v) {
  body_.push_back(v);
  return *this;
}
LogFrameBuilder& LogFrameBuilder::U16(uint16_t v) {
  PutLe(body_, v, 2);
  return *this;
}
LogFrameBuilder& LogFrameBuilder::U32(uint32_t v) {
  PutLe(body_, v, 4);
  return *this;
}
// Copies the bit pattern, so the float's exact representation reaches the frame without numeric
// conversion.
LogFrameBuilder& LogFrameBuilder::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}
LogFrameBuilder& LogFrameBuilder::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutLe(body_, bits, 8);
  return *this;
}
LogFrameBuilder& LogFrameBuilder::Zeros(size_t count) {
  body_.insert(body_.end(), count, 0);
  return *this;
}
// Always adds exactly width bytes: "AB" in 4 gives 41 42 00 00, while longer text is cut and gets
// no terminating zero.
LogFrameBuilder& LogFrameBuilder::Text(const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i)
    body_.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  return *this;
}
LogFrameBuilder& LogFrameBuilder::MessageType(uint8_t type) {
  messageType_ = type;
  return *this;
}

// Leaves the builder unchanged, so it can be called again after more fields. The fields up to the
// body add up to the 28 bytes declared in the fourth byte.
std::vector<uint8_t> LogFrameBuilder::Build() const {
  std::vector<uint8_t> frame = {0xAA, 0x44, 0x12, 28};
  PutLe(frame, id_, 2);
  frame.push_back(messageType_);
  frame.push_back(0);  // port
  // Counts the body alone, without header or CRC.
  PutLe(frame, body_.size(), 2);
  PutLe(frame, 0, 2);  // sequence
  frame.push_back(0);  // idle time
  frame.push_back(timeStatus_);
  PutLe(frame, week_, 2);
  PutLe(frame, milliseconds_, 4);
  PutLe(frame, 0, 4);  // receiver status
  PutLe(frame, 0, 2);  // reserved
  PutLe(frame, 0, 2);  // software version
  frame.insert(frame.end(), body_.begin(), body_.end());
  // Must come last: the CRC covers header and body, and is computed before its own bytes are
  // appended.
  PutLe(frame, Crc32(frame.data(), frame.size()), 4);
  return frame;
}

// Each observation takes 44 bytes after the 4-byte count, so two of them make a 92-byte body.
std::vector<uint8_t> RangeFrame(uint16_t week, uint32_t milliseconds,
                                const std::vector<RangeObsSpec>& observations) {
  LogFrameBuilder b(43, week, milliseconds);
  b.U32(static_cast<uint32_t>(observations.size()));
  for (const auto& o : observations) {
    b.U16(o.prn).U16(o.gloFrequency).F64(o.pseudorange).F32(0.05f).F64(o.adr).F32(0.01f);
    b.F32(o.doppler).F32(o.cn0).F32(o.lockTime).U32(o.status);
  }
  return b.Build();
}

std::vector<uint8_t> RangeCmpFrame(uint16_t week, uint32_t milliseconds,
                                   const std::vector<RangeObsSpec>& observations) {
  LogFrameBuilder b(140, week, milliseconds);
  b.U32(static_cast<uint32_t>(observations.size()));
  for (const auto& o : observations) {
    uint8_t r[24] = {};
    PutBitsLe(r, 0, 32, o.status);
    // The mask keeps the two's complement low bits: a Doppler of -1 becomes -256, stored as
    // 0xFFFFF00.
    PutBitsLe(r, 32, 28, static_cast<uint64_t>(std::llround(o.doppler * 256.0)) & 0xFFFFFFF);
    PutBitsLe(r, 60, 36, static_cast<uint64_t>(std::llround(o.pseudorange * 128.0)));
    // Only the phase modulo 2^32 / 256 = 16777216 survives, so larger values wrap.
    PutBitsLe(r, 96, 32, static_cast<uint64_t>(std::llround(o.adr * 256.0)) & 0xFFFFFFFF);
    PutBitsLe(r, 136, 8, o.prn);
    PutBitsLe(r, 144, 21, static_cast<uint64_t>(std::llround(o.lockTime * 32.0)));
    // Five bits hold 20 to 51 in whole steps: 45 is stored as 25.
    PutBitsLe(r, 165, 5, static_cast<uint64_t>(std::llround(o.cn0 - 20.0f)));
    PutBitsLe(r, 170, 6, o.gloFrequency);
    for (uint8_t byte : r) b.U8(byte);
  }
  return b.Build();
}

std::vector<uint8_t> MarkTimeFrame(uint16_t week, uint32_t milliseconds, double markSeconds,
                                   uint32_t status) {
  LogFrameBuilder b(231, week, milliseconds);
  b.U32(week).F64(markSeconds).F64(0.0).F64(0.0).F64(-18.0).U32(status);
  return b.Build();
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& frame) {
  to.insert(to.end(), frame.begin(), frame.end());
}

// Binary mode stops platforms that translate line ends from altering 0x0A bytes. An existing file
// is replaced.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}
