#pragma once
// Rewrites the check of every frame the bytes hold, so that the mutations of a fuzzer reach the
// decoders behind the checks instead of dying at them. A frame is taken wherever its start bytes
// are and its length fits in the bytes; the scan goes on after it.

#include <cstdint>
#include <string>
#include <vector>

// Receiver binary frames: 0xAA 0x44 0x12, header length, body length at bytes 8-9, CRC-32.
void FixReceiverLogCrcs(std::vector<uint8_t>& bytes);
// RTCM 3 frames: 0xD3, 10-bit length, CRC-24Q.
void FixRtcm3Crcs(std::vector<uint8_t>& bytes);
// UBX frames: 0xB5 0x62, class, id, 16-bit length, two checksum bytes.
void FixUbxChecksums(std::vector<uint8_t>& bytes);
// CMR frames: 0x02, status, type, data length, data, checksum (sum of status to data), 0x03.
void FixCmrChecksums(std::vector<uint8_t>& bytes);
// NMEA sentences: the two hex digits after the '*' three bytes before a line's end, for a line
// that starts with '$'.
void FixNmeaChecksums(std::string& text);
