#pragma once
// Broadcast ephemeris records as the decoders store them and the navigation writer prints them.

#include <array>
#include <cstdint>

// GPS, QZSS and BeiDou.
struct KeplerEphemeris {
  uint8_t satellite = 0;
  uint16_t iode = 0;  // AODE for BeiDou
  uint16_t iodc = 0;  // AODC for BeiDou
  uint16_t uraIndex = 0;
  uint8_t health = 0;  // SatH1 for BeiDou
  uint16_t week = 0;   // GPS week
  uint16_t spare = 0;
  uint16_t l2PFlag = 0;
  uint8_t codesOnL2 = 1;  // as broadcast where the source carries it
  double toe = 0.0;
  double toc = 0.0;
  double a = 0.0;  // semi-major axis, metres
  double e = 0.0;
  double i0 = 0.0;
  double omega0 = 0.0;
  double omega = 0.0;
  double m0 = 0.0;
  double deltaN = 0.0;
  double omegaDot = 0.0;
  double idot = 0.0;
  double crc = 0.0;
  double crs = 0.0;
  double cuc = 0.0;
  double cus = 0.0;
  double cic = 0.0;
  double cis = 0.0;
  uint8_t fitInterval = 0;  // hours, 0 when the source does not tell
  double af0 = 0.0;
  double af1 = 0.0;
  double af2 = 0.0;
  double tgd = 0.0;  // TGD1 for BeiDou
  double tgd2 = 0.0;
};

struct GalEphemeris {
  uint8_t satellite = 0;
  uint8_t sourceFlag = 0;  // 1 I/NAV
  uint8_t sisa = 0;
  uint8_t health = 0;
  uint16_t week = 0;
  uint16_t dataSources = 0;
  uint32_t iodNav = 0;
  uint32_t toe = 0;
  uint32_t a = 0;  // kept from the message, not printed
  double m0 = 0.0;
  double deltaN = 0.0;
  double e = 0.0;
  double sqrtA = 0.0;
  double i0 = 0.0;
  double idot = 0.0;
  double omega0 = 0.0;
  double omega = 0.0;
  double omegaDot = 0.0;
  double cuc = 0.0;
  double cus = 0.0;
  double crc = 0.0;
  double crs = 0.0;
  double cic = 0.0;
  double cis = 0.0;
  std::array<std::array<double, 3>, 2> clock{};  // af0..af2 per message type; I/NAV is [1]
  double bgdE5a = 0.0;
  double bgdE5b = 0.0;
};

struct GloEphemeris {
  uint8_t satellite = 0;
  uint8_t tbIndex = 0;
  int8_t channel = 0;
  uint8_t health = 0;
  uint8_t age = 0;
  uint16_t week = 0;
  double tb = 0.0;  // seconds of week, GLONASS time
  double frameTimeV3 = 0.0;
  double frameTimeV2 = 0.0;
  std::array<double, 3> position{};      // metres
  std::array<double, 3> velocity{};      // m/s
  std::array<double, 3> acceleration{};  // m/s^2
  double tauN = 0.0;
  double gammaN = 0.0;
};

// URA in metres to the 4-bit index; index to the printed accuracy.
int UraIndexFromMetres(double metres);
double UraMetresFromIndex(int index);
// Curve-fit interval in hours of the GPS fit flag and the IODC.
int FitIntervalHours(int fitFlag, int iodc);
