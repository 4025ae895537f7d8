#pragma once
// Reads a message body through the shared checked byte reader. A read past the end gives 0 and
// marks the reader failed, so a decoder checks Ok() once instead of every offset.

#include "stationdesk/core/gnss/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class LogBodyReader {
 public:
  LogBodyReader(const uint8_t* data, size_t size) : bytes_(std::span<const uint8_t>(data, size)) {}

  size_t Size() const { return bytes_.Size(); }
  bool Has(size_t offset, size_t count) const { return bytes_.Has(offset, count); }
  bool Ok() const { return !failed_; }

  uint8_t U8(size_t offset) const { return Checked(bytes_.U8(offset)); }
  uint16_t U16(size_t offset) const { return Checked(bytes_.U16le(offset)); }
  uint32_t U32(size_t offset) const { return Checked(bytes_.U32le(offset)); }
  int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
  float F32(size_t offset) const { return Checked(bytes_.F32le(offset)); }
  double F64(size_t offset) const { return Checked(bytes_.F64le(offset)); }
  // Bits counted from bit 0 of the byte at offset upwards (little-endian records), up to 64.
  uint64_t BitsLe(size_t offset, unsigned firstBit, unsigned count) const;
  // count bytes at offset, empty (and the reader failed) when they are not all there.
  std::span<const uint8_t> Bytes(size_t offset, size_t count) const {
    const auto bytes = bytes_.Bytes(offset, count);
    if (!bytes) failed_ = true;
    return bytes.value_or(std::span<const uint8_t>());
  }
  // A fixed-width text field, cut at the first NUL, with anything but printable ASCII replaced,
  // as it ends up in fixed-width RINEX lines.
  std::string Text(size_t offset, size_t length) const;

 private:
  template <typename T>
  T Checked(const std::optional<T>& value) const {
    if (value) return *value;
    failed_ = true;
    return T{};
  }

  ByteReader bytes_;
  mutable bool failed_ = false;
};
