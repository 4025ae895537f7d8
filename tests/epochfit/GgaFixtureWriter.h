/*
 * Builds one complete GGA line from plain numbers, rounding time and angles to whole units before
 * splitting them into fields.
 */
#pragma once
// GGA sentences for the tests, with their checksum, from a time of day and signed degrees.

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/TextFormat.h"

namespace fixture {

struct GgaEpoch {
  double daySeconds;
  double latitude;   // signed degrees
  double longitude;  // signed degrees
  double altitude;
  int quality = 4;
  int satellites = 12;
  double age = 1.0;
  double undulation = 2.0;
};

inline std::string GgaSentence(const GgaEpoch& e, const char* lineEnd = "\r\n") {
  // Rounding before the split carries properly: 35999.999 gives 3600000 and prints 100000.00, not
  // 095960.00. The hour is not wrapped, so the time must round to less than 86400 s.
  const int64_t centis = std::llround(e.daySeconds * 100.0);
  const int hours = static_cast<int>(centis / 360000);
  const int minutes = static_cast<int>(centis / 6000 % 60);
  const double seconds = static_cast<double>(centis % 6000) / 100.0;
  auto ddmm = [](double degrees, int& whole, double& mins) {
    // Counts in 1e-7 minute, so the minutes cannot print as 60. 22.5001 gives 13500060000 units:
    // 22 degrees and 30.006 minutes. The sign is dropped here and returns as the hemisphere
    // letter.
    const int64_t units = std::llround(std::fabs(degrees) * 60e7);
    whole = static_cast<int>(units / 600000000);
    mins = static_cast<double>(units % 600000000) / 1e7;
  };
  int latDeg = 0, lonDeg = 0;
  double latMin = 0.0, lonMin = 0.0;
  ddmm(e.latitude, latDeg, latMin);
  ddmm(e.longitude, lonDeg, lonMin);
  const std::string body = platform::Format(
      "GPGGA,%02d%02d%05.2f,%02d%010.7f,%c,%03d%010.7f,%c,%d,%02d,0.9,%.4f,M,%.3f,M,%.1f,0000",
      hours, minutes, seconds, latDeg, latMin, e.latitude < 0 ? 'S' : 'N', lonDeg, lonMin,
      e.longitude < 0 ? 'W' : 'E', e.quality, e.satellites, e.altitude, e.undulation, e.age);
  unsigned checksum = 0;
  // The checksum is the XOR of the characters between $ and *, so the body holds neither.
  for (const char c : body) {
    checksum ^= static_cast<unsigned char>(c);
  }
  return platform::Format("$%s*%02X%s", body.c_str(), checksum, lineEnd);
}

}  // namespace fixture
