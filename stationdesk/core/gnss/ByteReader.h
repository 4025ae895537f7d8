#pragma once
// Bounds-checked reads by explicit offset. Every decoder reads receiver bytes through this, so
// a length or count from outside can never read past the bytes actually present.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Size() const { return bytes_.size(); }
  bool Has(size_t offset, size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }

  std::optional<uint8_t> U8(size_t offset) const;
  std::optional<uint16_t> U16le(size_t offset) const;
  std::optional<uint32_t> U32le(size_t offset) const;
  std::optional<uint32_t> U24be(size_t offset) const;
  std::optional<float> F32le(size_t offset) const;
  std::optional<double> F64le(size_t offset) const;
  std::optional<std::span<const uint8_t>> Bytes(size_t offset, size_t count) const;

 private:
  uint64_t LittleEndian(size_t offset, size_t count) const;
  std::span<const uint8_t> bytes_;
};
