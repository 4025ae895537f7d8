#include "obsmill/LogBodyReader.h"

#include "obsmill/TextFormat.h"

#include <cstring>

uint64_t LogBodyReader::BitsLe(size_t offset, unsigned firstBit, unsigned count) const {
  if (count == 0 || count > 64) return 0;
  if (count > 56) {
    const uint64_t low = BitsLe(offset, firstBit, 32);
    return low | BitsLe(offset, firstBit + 32, count - 32) << 32;
  }
  const size_t start = offset + firstBit / 8;
  const unsigned shift = firstBit % 8;
  const size_t length = (shift + count + 7) / 8;
  const auto bytes = bytes_.Bytes(start, length);
  if (!bytes) {
    failed_ = true;
    return 0;
  }
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i) value |= static_cast<uint64_t>((*bytes)[i]) << (8 * i);
  value >>= shift;
  return value & ((uint64_t{1} << count) - 1);
}

std::string LogBodyReader::Text(size_t offset, size_t length) const {
  const auto bytes = bytes_.Bytes(offset, length);
  if (!bytes) {
    failed_ = true;
    return {};
  }
  const auto* begin = reinterpret_cast<const char*>(bytes->data());
  return PrintableAscii(std::string(begin, strnlen(begin, length)));
}
