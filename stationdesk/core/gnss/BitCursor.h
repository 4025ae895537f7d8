#pragma once
// Reads most-significant-bit-first fields of one bit-packed message (RTCM 3, CMR, GPS subframes,
// GLONASS strings), in order or by position. Every decoder of outside bytes reads bit fields
// through this: a read beyond the message gives 0 and marks the cursor failed, so a decoder
// checks Ok() once after its reads.

#include <cstddef>
#include <cstdint>

class BitCursor {
 public:
  BitCursor(const uint8_t* data, size_t sizeBytes, unsigned startBit = 0)
      : data_(data), sizeBits_(sizeBytes * 8), pos_(startBit) {}

  bool Ok() const { return !failed_; }
  unsigned Position() const { return pos_; }
  void Seek(unsigned bit) { pos_ = bit; }
  void Skip(unsigned count) { pos_ += count; }
  bool Has(unsigned count) const { return pos_ <= sizeBits_ && count <= sizeBits_ - pos_; }

  // Up to 64 bits.
  uint64_t U(unsigned count);
  // Two's complement, up to 64 bits.
  int64_t S(unsigned count);
  // Sign bit followed by the magnitude (GLONASS fields).
  int64_t SignMagnitude(unsigned count);
  // A field at an explicit bit position, for layouts given by position.
  uint64_t UAt(unsigned bit, unsigned count) {
    Seek(bit);
    return U(count);
  }
  int64_t SAt(unsigned bit, unsigned count) {
    Seek(bit);
    return S(count);
  }

 private:
  const uint8_t* data_;
  size_t sizeBits_;
  unsigned pos_;
  bool failed_ = false;
  // Up to 32 bits known to lie inside the message.
  uint32_t Field(unsigned count) const;
};
