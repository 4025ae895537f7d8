/*
 * Stateless helpers that pack bits, convert angles, verify checksums and parity, and turn
 * coordinates between geodetic, earth-centred and local axes. Most stand alone;
 * ReceiverAsciiLogName relies on Crc32, and EcefToEnu builds a matrix for MatMul3. The only shared
 * data are two constant tables, one for the CRC and one for the navigation word parity. Functions
 * that can refuse their input report it through the return value.
 */
#include "stationdesk/core/gnss/GnssHelpers.h"

#include "platform/TextFormat.h"

#include <array>
#include <cmath>
#include <limits>

// Bits are cleared as well as set, so the buffer need not be zeroed first and neighbouring bits
// survive. Position 6, count 4, value 1011 puts 1 and 0 in the last two bits of byte 0 and 1 and 1
// in the first two of byte 1. The caller's buffer must reach the last bit.
void SetBits(uint8_t* buffer, unsigned position, unsigned count, uint32_t value) {
  if (count == 0 || count > 32) return;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned bit = position + i;
    const uint8_t mask = static_cast<uint8_t>(1u << (7 - bit % 8));
    if ((value >> (count - 1 - i)) & 1u)
      buffer[bit / 8] |= mask;
    else
      buffer[bit / 8] &= static_cast<uint8_t>(~mask);
  }
}

// 12.5 degrees gives 1230.0 and -0.5 gives -30.0.
double DegreesToDdmm(double degrees) {
  const double whole = std::trunc(degrees);
  const double magnitude =
      std::fabs(whole) * 100.0 + (std::fabs(degrees) - std::fabs(whole)) * 60.0;
  // The sign comes from the angle itself, so -0.5 degrees stays negative.
  return degrees < 0 ? -magnitude : magnitude;
}

// The parts are computed from the magnitude and the sign is put on afterwards: -0.25 degrees gives
// 0, -15 and 0.0.
void DegreesToDms(double degrees, int& wholeDegrees, int& minutes, double& seconds) {
  const double magnitude = std::fabs(degrees);
  const double whole = std::trunc(magnitude);
  const double fraction = magnitude - whole;
  wholeDegrees = static_cast<int>(whole);
  minutes = static_cast<int>(fraction * 60.0);
  seconds = fraction * 3600.0 - minutes * 60.0;
  if (degrees >= 0) return;
  if (wholeDegrees != 0)
    wholeDegrees = -wholeDegrees;
  else if (minutes != 0)
    minutes = -minutes;
  else
    seconds = -seconds;
}

// -1230.0 splits into 12 and 30 minutes and gives -12.5. The minutes are not range-checked here:
// 1275.0 gives 13.25.
double DdmmToDegrees(double ddmm) {
  const double hundreds = std::fabs(std::trunc(ddmm / 100.0));
  const double magnitude = hundreds + (std::fabs(ddmm) - hundreds * 100.0) / 60.0;
  return ddmm < 0 ? -magnitude : magnitude;
}

namespace {

// Eight tables, so the CRC takes eight bytes a step: every frame of every link and file is
// checked with it.
using Crc32Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Crc32Tables MakeCrc32Tables() {
  Crc32Tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    tables[0][i] = crc;
  }
  // tables[t][i] is the CRC of byte i followed by t zero bytes, made by pushing one more zero byte
  // through the previous table. That lets Crc32 look up eight bytes separately and XOR the
  // results.
  for (size_t t = 1; t < tables.size(); ++t)
    for (uint32_t i = 0; i < 256; ++i)
      tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFFu];
  return tables;
}

constexpr Crc32Tables kCrc32Tables = MakeCrc32Tables();

}  // namespace

bool CheckNmeaChecksum(std::string_view sentence) {
  if (sentence.size() < 4 || sentence.front() != '$') return false;
  // The '*' is looked for only at its fixed place from the end, so the caller must cut the line
  // end first.
  const size_t star = sentence.size() - 3;
  if (sentence[star] != '*') return false;
  const int high = platform::HexDigitValue(sentence[star + 1]);
  const int low = platform::HexDigitValue(sentence[star + 2]);
  if (high < 0 || low < 0) return false;
  uint8_t sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(sentence[i]);
  return sum == high * 16 + low;
}

uint8_t Checksum8(const uint8_t* data, size_t count) {
  uint8_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + data[i]);
  return sum;
}

uint32_t Crc32(const uint8_t* data, size_t count) {
  const auto& t = kCrc32Tables;
  uint32_t crc = 0;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    // The first four bytes are joined low byte first, whatever the machine's byte order, because
    // the running CRC is reflected and must meet them that way. The first byte uses t[7] as seven
    // more follow it; the last uses t[0].
    const uint32_t low = crc ^ (uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 |
                                uint32_t{data[i + 2]} << 16 | uint32_t{data[i + 3]} << 24);
    crc = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^
          t[4][low >> 24] ^ t[3][data[i + 4]] ^ t[2][data[i + 5]] ^ t[1][data[i + 6]] ^
          t[0][data[i + 7]];
  }
  // The remaining zero to seven bytes go one at a time, with the same result as the eight-byte
  // step.
  for (; i < count; ++i) crc = t[0][(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return crc;
}

uint32_t Crc32(std::string_view text) {
  return Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The returned view points into the caller's line and keeps the final 'A', without '#' or comma.
std::string_view ReceiverAsciiLogName(std::string_view line) {
  constexpr size_t kCrcDigits = 8;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  const size_t star = line.size() >= kCrcDigits + 1 ? line.size() - kCrcDigits - 1 : 0;
  // Twelve characters are the least a log can have: "#A,", the '*' and eight digits. This test
  // also shields the indexing of shorter lines, for which star is just 0.
  if (line.size() < kCrcDigits + 4 || line[0] != '#' || line[star] != '*') return {};
  const size_t comma = line.find(',');
  // find gives npos when there is no ';', which is greater than star, so one comparison refuses
  // both a missing and a misplaced one.
  if (comma == std::string_view::npos || comma < 2 || line[comma - 1] != 'A' ||
      line.find(';') > star)
    return {};
  uint32_t sent = 0;
  for (const char c : line.substr(star + 1)) {
    const int digit = platform::HexDigitValue(c);
    if (digit < 0) return {};
    sent = sent << 4 | static_cast<uint32_t>(digit);
  }
  if (Crc32(line.substr(1, star - 1)) != sent) return {};
  return line.substr(1, comma - 1);
}

void GeodeticToEcef(double latitude, double longitude, double height, double& x, double& y,
                    double& z) {
  const double sinLat = std::sin(latitude);
  const double n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * sinLat * sinLat);
  x = (n + height) * std::cos(latitude) * std::cos(longitude);
  y = (n + height) * std::cos(latitude) * std::sin(longitude);
  z = (n * (1.0 - kWgs84E2) + height) * sinLat;
}

// Works by fixed-point iteration: z + n * e2 * sin(latitude) equals (n + height) * sin(latitude).
// Once zEstimate settles, the vector (sqrt(r2), zEstimate) therefore points along the latitude and
// has length n + height, which gives both outputs directly.
bool EcefToGeodetic(double x, double y, double z, double& latitude, double& longitude,
                    double& height) {
  constexpr double kTolerance = 0.0001;
  constexpr int kMaxIterations = 50;  // converges in a handful; the cap guards odd input
  // Set before any check, so every early return leaves NaN in all three outputs.
  latitude = longitude = height = std::numeric_limits<double>::quiet_NaN();
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;

  const double r2 = x * x + y * y;
  double zEstimate = z;
  double n = kWgs84A;
  // Close to the equator plane the iteration is skipped: n is then the equatorial radius and z
  // serves as its own estimate.
  if (std::fabs(z) >= kTolerance) {
    double zk = z;
    int iteration = 0;
    for (;; ++iteration) {
      if (iteration == kMaxIterations) return false;
      const double sinPhi = zk / std::sqrt(r2 + zk * zk);
      n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * sinPhi * sinPhi);
      zEstimate = z + n * kWgs84E2 * sinPhi;
      if (std::fabs(zEstimate - zk) < kTolerance) break;
      zk = zEstimate;
    }
  }
  // Within a micrometre of the axis the longitude is undefined and is taken as 0; the sign of z
  // picks the pole.
  const bool onAxis = r2 <= 1e-12;
  latitude = onAxis ? (z > 0 ? M_PI / 2 : -M_PI / 2) : std::atan(zEstimate / std::sqrt(r2));
  longitude = onAxis ? 0.0 : std::atan2(y, x);
  height = std::sqrt(zEstimate * zEstimate + r2) - n;
  return true;
}

// The product is collected in a local array first, so vector and out may be the same array. A null
// transposition means the matrix is used as it is.
void MatMul3(const double matrix[9], const double vector[3], double out[3], double a, double b,
             const char* transposition) {
  const bool transposed = transposition && transposition[0] == 'T';
  double result[3];
  for (int row = 0; row < 3; ++row) {
    double sum = 0;
    for (int col = 0; col < 3; ++col)
      sum += (transposed ? matrix[row * 3 + col] : matrix[col * 3 + row]) * vector[col];
    result[row] = b == 0.0 ? a * sum : a * sum + b * out[row];
  }
  for (int row = 0; row < 3; ++row) out[row] = result[row];
}

// Only rotates: no origin is subtracted, so for a local offset pass the difference of two ECEF
// positions. The matrix is written column by column, its first three numbers being the share of x
// in east, north and up.
void EcefToEnu(double latitude, double longitude, const double ecef[3], double enu[3]) {
  const double sinPhi = std::sin(latitude), cosPhi = std::cos(latitude);
  const double sinLam = std::sin(longitude), cosLam = std::cos(longitude);
  const double rotation[9] = {
      -sinLam, -sinPhi * cosLam, cosPhi * cosLam, cosLam, -sinPhi * sinLam, cosPhi * sinLam,
      0.0,     cosPhi,           sinPhi,
  };
  MatMul3(rotation, ecef, enu, 1.0, 0.0, "NN");
}

namespace {

// The six parity equations: which data bits (1..24) enter each parity bit, and whether the
// previous word's D29 (true) or D30 (false) starts it.
struct ParityEquation {
  bool fromD29;
  std::array<int, 15> dataBits;  // 0 ends the list
};

// The row order matters: the first equation ends up as the highest of the six parity bits.
constexpr std::array<ParityEquation, 6> kParityEquations = {{
    {true, {1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 17, 18, 20, 23}},
    {false, {2, 3, 4, 6, 7, 11, 12, 13, 14, 15, 18, 19, 21, 24}},
    {true, {1, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 19, 20, 22}},
    {false, {2, 4, 5, 6, 8, 9, 13, 14, 15, 16, 17, 20, 21, 23}},
    {false, {1, 3, 5, 6, 7, 9, 10, 14, 15, 16, 17, 18, 21, 22, 24}},
    {true, {3, 5, 6, 8, 9, 10, 11, 13, 15, 19, 22, 23, 24}},
}};

}  // namespace

// Bits 31 and 30 hold the previous word's D29 and D30, bits 29 to 6 the data bits 1 to 24, and
// bits 5 to 0 the parity. data is written only when the parity matches.
bool CheckGpsWordParity(uint32_t word, uint8_t data[3]) {
  // The mask flips the 24 data bits but not the parity, because the equations work on the data as
  // it was before inversion.
  if (word & 0x40000000u)  // previous D30 set: the data bits went out inverted
    word ^= 0x3FFFFFC0u;
  const uint32_t previousD29 = (word >> 31) & 1u;
  const uint32_t previousD30 = (word >> 30) & 1u;
  uint32_t parity = 0;
  for (const ParityEquation& equation : kParityEquations) {
    uint32_t bit = equation.fromD29 ? previousD29 : previousD30;
    for (int d : equation.dataBits)
      if (d != 0) bit ^= (word >> (30 - d)) & 1u;
    parity = (parity << 1) | bit;
  }
  if (parity != (word & 0x3Fu)) return false;
  data[0] = static_cast<uint8_t>(word >> 22);
  data[1] = static_cast<uint8_t>(word >> 14);
  data[2] = static_cast<uint8_t>(word >> 6);
  return true;
}
