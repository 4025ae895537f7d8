/*
 * Extracts bit fields of up to 64 bits from a message. S and SignMagnitude build on U, which
 * checks the range and then lets Field fetch pieces of at most 32 bits.
 */
#include "stationdesk/core/gnss/BitCursor.h"

uint64_t BitCursor::U(unsigned count) {
  if (count == 0) return 0;
  if (count > 64 || !Has(count)) {
    failed_ = true;
    pos_ += count;
    return 0;
  }
  uint64_t value = 0;
  unsigned left = count;
  while (left > 0) {
    // A count of 40 is read as 8 bits, then 32.
    const unsigned take = left > 32 ? left - 32 : left;
    value = (value << take) | Field(take);
    pos_ += take;
    left -= take;
  }
  return value;
}

uint32_t BitCursor::Field(unsigned count) const {
  // Whole bytes at a time: decoders call this for every field.
  const unsigned first = pos_ / 8;
  const unsigned last = (pos_ + count - 1) / 8;
  uint64_t window = 0;
  for (unsigned i = first; i <= last; ++i) window = (window << 8) | data_[i];
  // At bit 3, a 7-bit field spans two bytes and leaves 16 - 10 = 6 low bits to drop.
  const unsigned unusedLowBits = (last + 1) * 8 - (pos_ + count);
  return static_cast<uint32_t>((window >> unusedLowBits) & ((uint64_t{1} << count) - 1));
}

int64_t BitCursor::S(unsigned count) {
  const uint64_t raw = U(count);
  if (count == 0 || count >= 64) return static_cast<int64_t>(raw);
  const uint64_t sign = uint64_t{1} << (count - 1);
  // For the four bits 1110, 14 ^ 8 is 6 and 6 - 8 is -2.
  return static_cast<int64_t>((raw ^ sign) - sign);
}

int64_t BitCursor::SignMagnitude(unsigned count) {
  if (count < 2) return static_cast<int64_t>(U(count));
  const bool negative = U(1) != 0;
  const int64_t magnitude = static_cast<int64_t>(U(count - 1));
  return negative ? -magnitude : magnitude;
}
