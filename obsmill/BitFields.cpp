/*
 * Reads bit fields through GetBits and widens signed ones to 32 bits.
 */
#include "obsmill/BitFields.h"

#include "stationdesk/core/gnss/GnssHelpers.h"

uint32_t ReadBitsUnsigned(const uint8_t* buffer, unsigned bitPos, unsigned length) {
  return GetBits(buffer, bitPos, length);
}

int32_t ReadBitsSigned(const uint8_t* buffer, unsigned bitPos, unsigned length) {
  const uint32_t raw = GetBits(buffer, bitPos, length);
  if (length == 0 || length >= 32) return static_cast<int32_t>(raw);
  const uint32_t sign = uint32_t{1} << (length - 1);
  // With length 4, raw 15 gives (15 ^ 8) - 8 = -1, and raw 7 stays 7.
  return static_cast<int32_t>((raw ^ sign) - sign);
}
