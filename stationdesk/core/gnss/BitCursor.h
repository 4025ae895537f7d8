#pragma once
// Reads most-significant-bit-first fields of one bit-packed message in order (RTCM 3, CMR, the
// GLONASS strings of UBX). A read beyond the message gives 0 and marks the cursor failed, so a
// decoder checks Ok() once after its reads.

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

 private:
  const uint8_t* data_;
  size_t sizeBits_;
  unsigned pos_;
  bool failed_ = false;
};
