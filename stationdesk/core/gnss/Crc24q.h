#pragma once
// CRC-24Q of RTCM 3 frames: polynomial 0x1864CFB, initial value 0, most significant bit first.

#include <cstddef>
#include <cstdint>

uint32_t Crc24q(const uint8_t* data, size_t count);
