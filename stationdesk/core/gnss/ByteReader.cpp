/*
 * Decodes integers, floats and byte ranges at given offsets, returning nothing when the range does
 * not fit. The public readers check with Has, directly or through U32le, before they touch the
 * bytes.
 */
#include "stationdesk/core/gnss/ByteReader.h"

#include <bit>
#include <cstring>

uint64_t ByteReader::LittleEndian(size_t offset, size_t count) const {
  uint64_t value = 0;
  // Runs from the highest byte down, so 34 12 becomes 0x1234; the caller has already checked the
  // range.
  for (size_t i = count; i-- > 0;) value = (value << 8) | bytes_[offset + i];
  return value;
}

std::optional<uint8_t> ByteReader::U8(size_t offset) const {
  if (!Has(offset, 1)) return std::nullopt;
  return bytes_[offset];
}

std::optional<uint16_t> ByteReader::U16le(size_t offset) const {
  if (!Has(offset, 2)) return std::nullopt;
  return static_cast<uint16_t>(LittleEndian(offset, 2));
}

std::optional<uint32_t> ByteReader::U32le(size_t offset) const {
  if (!Has(offset, 4)) return std::nullopt;
  return static_cast<uint32_t>(LittleEndian(offset, 4));
}

std::optional<uint32_t> ByteReader::U24be(size_t offset) const {
  if (!Has(offset, 3)) return std::nullopt;
  return (uint32_t{bytes_[offset]} << 16) | (uint32_t{bytes_[offset + 1]} << 8) |
         bytes_[offset + 2];
}

std::optional<float> ByteReader::F32le(size_t offset) const {
  auto raw = U32le(offset);
  if (!raw) return std::nullopt;
  return std::bit_cast<float>(*raw);
}

std::optional<double> ByteReader::F64le(size_t offset) const {
  if (!Has(offset, 8)) return std::nullopt;
  return std::bit_cast<double>(LittleEndian(offset, 8));
}

std::optional<std::span<const uint8_t>> ByteReader::Bytes(size_t offset, size_t count) const {
  if (!Has(offset, count)) return std::nullopt;
  // The span points into the reader's bytes without copying, so it is valid only as long as they
  // are.
  return bytes_.subspan(offset, count);
}
