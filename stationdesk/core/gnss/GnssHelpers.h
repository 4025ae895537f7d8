#pragma once
// Small GNSS helpers shared by every program of the suite: bit fields, angle forms, checksums,
// the receiver's CRC-32 and WGS-84 coordinate conversions.

#include <cstddef>
#include <cstdint>
#include <string_view>

// Writes a bit field counted from the most significant bit of the first byte (fields are read
// with BitCursor). Counts above 32 are refused: nothing is written.
void SetBits(uint8_t* buffer, unsigned position, unsigned count, uint32_t value);

// ddmm.mmmm and degree/minute/second forms. Negative angles keep their sign even when the whole
// degrees are 0: in DegreesToDms the first non-zero part carries it.
double DegreesToDdmm(double degrees);
void DegreesToDms(double degrees, int& wholeDegrees, int& minutes, double& seconds);
double DdmmToDegrees(double ddmm);

// "$...*hh" with exactly two hexadecimal digits after the last '*'.
bool CheckNmeaChecksum(std::string_view sentence);

// Sum of the bytes modulo 256 (CMR frames).
uint8_t Checksum8(const uint8_t* data, size_t count);

// The receiver's CRC-32: reflected 0xEDB88320, initial value 0, no final inversion.
uint32_t Crc32(const uint8_t* data, size_t count);
uint32_t Crc32(std::string_view text);

// The name of a receiver ASCII log ("RANGEA" of "#RANGEA,header;body*crc"; the line end cut)
// when the line is one, its CRC-32 over the characters between '#' and '*' checked; empty
// otherwise.
std::string_view ReceiverAsciiLogName(std::string_view line);

// WGS-84. Angles in radians, heights and coordinates in metres.
inline constexpr double kWgs84A = 6378137.0;
inline constexpr double kWgs84E2 = 0.0066943799901413165;

void GeodeticToEcef(double latitude, double longitude, double height, double& x, double& y,
                    double& z);
// False (outputs NaN) for non-finite input or when the iteration does not settle.
bool EcefToGeodetic(double x, double y, double z, double& latitude, double& longitude,
                    double& height);

// out = a * op(M) * v + b * out, M nine doubles column by column; op is the transpose when
// transposition starts with 'T'. With b == 0 the old contents of out are not read.
void MatMul3(const double matrix[9], const double vector[3], double out[3], double a, double b,
             const char* transposition);
void EcefToEnu(double latitude, double longitude, const double ecef[3], double enu[3]);

// A 30-bit GPS navigation word with the previous word's last two parity bits on top (RTCM 2).
bool CheckGpsWordParity(uint32_t word, uint8_t data[3]);
