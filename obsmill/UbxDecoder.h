#pragma once
// u-blox UBX recordings: raw measurements into single-frequency epochs, navigation time, and the
// broadcast subframes of GPS, BDS (D1 and D2) and GLONASS into ephemerides and GPS
// ionosphere/UTC data.

#include "obsmill/InputDecoderState.h"

#include <array>
#include <istream>

// Reads at most one frame and decodes it.
DecodeResult ReadUbxFrame(InputDecoderState& state, std::istream& in);
// Decodes the frame in the state's frame buffer (frameLength = payload + 8).
DecodeResult DecodeUbxMessage(InputDecoderState& state);
// The 8-bit Fletcher checksum over class, id, length and payload of a whole frame (sync to
// checksum, length bytes), and the check of it against the frame's last two bytes.
std::array<uint8_t, 2> UbxChecksum(const uint8_t* frame, size_t length);
bool UbxChecksumOk(const uint8_t* frame, size_t length);

DecodeResult DecodeUbxRawx(InputDecoderState& state);
DecodeResult DecodeUbxSfrbx(InputDecoderState& state);

// 1 when a GLONASS string (85 bits from the first byte's top bit, 11 bytes) passes its Hamming
// check.
int GloStringCheckOk(const uint8_t* string);

// Navigation subframes of one satellite (UbxNavigation.cpp).
DecodeResult DecodeUbxGpsSubframe(InputDecoderState& state, int satellite, const uint8_t* subframe);
// BDS: ten 30-bit words (parity bits included, as the message carries them); GEO satellites
// send D2 pages, the others D1 subframes.
DecodeResult DecodeUbxBdsSubframe(InputDecoderState& state, int satellite, const uint32_t* words);
DecodeResult DecodeUbxGloString(InputDecoderState& state, int satellite, int frequencyId,
                                const uint8_t* string, uint32_t frameMark);
