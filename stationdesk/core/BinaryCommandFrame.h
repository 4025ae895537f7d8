#pragma once
// Binary command frames sent to the receiver: a 10-byte header, the payload and the CRC-32.

#include <cstdint>
#include <span>
#include <vector>

// AA 44 12 0A, message id, two zero bytes, payload length, payload, CRC-32 of all before it.
// Empty when the payload does not fit the 16-bit length field.
std::vector<uint8_t> BuildCommandFrame(uint16_t messageId, std::span<const uint8_t> payload);

// The 14-byte identity request 0x6668 sent right after a serial link opens.
std::vector<uint8_t> IdentityRequestFrame();
