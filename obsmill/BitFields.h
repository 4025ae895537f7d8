#pragma once
// Most-significant-bit-first bit fields of the bit-packed formats (RTCM 3, UBX subframes).

#include <cstdint>

uint32_t ReadBitsUnsigned(const uint8_t* buffer, unsigned bitPos, unsigned length);
int32_t ReadBitsSigned(const uint8_t* buffer, unsigned bitPos, unsigned length);
