/*
 * Checks the low-level helpers: bit fields, angle forms, checksums and CRC, log line names,
 * coordinate conversions, a small matrix product and GPS word parity. Where a fast routine could
 * go wrong only at certain offsets or lengths, the test recomputes the answer with a slow, plain
 * rule and compares the two. The random data comes from generators with fixed seeds, so a failure
 * repeats on the next run.
 */
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/BitCursor.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>

TEST(GnssHelpers, BitFields) {
  const uint8_t rtcmHeader[] = {0xD3, 0x00, 0x13};
  BitCursor header(rtcmHeader, sizeof rtcmHeader);
  // Bits are counted from the top bit of the first byte. Bits 14 to 23 are the ten-bit length of
  // an RTCM 3 header, here 0x013 = 19.
  EXPECT_EQ(header.UAt(14, 10), 19u);
  EXPECT_EQ(header.UAt(0, 8), 0xD3u);
  EXPECT_EQ(header.SAt(16, 8), 0x13);
  EXPECT_TRUE(header.Ok());
  // A field beyond the message reads 0 and fails the cursor.
  EXPECT_EQ(header.UAt(17, 8), 0u);
  EXPECT_FALSE(header.Ok());

  // Signed fields: the top bit of the field is its sign.
  const uint8_t ones[] = {0xF0};
  const uint8_t seven[] = {0x70};
  // The first four bits of 0xF0 are 1111, which is -1 signed and 15 unsigned; those of 0x70 are
  // 0111, so 7 either way.
  EXPECT_EQ(BitCursor(ones, 1).SAt(0, 4), -1);
  EXPECT_EQ(BitCursor(seven, 1).SAt(0, 4), 7);
  EXPECT_EQ(BitCursor(ones, 1).UAt(0, 4), 15u);

  uint8_t buffer[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // A width above 32 bits is refused and writes nothing. With the value 0, even a partial write
  // would show as cleared bits.
  SetBits(buffer, 3, 33, 0);
  for (uint8_t b : buffer) EXPECT_EQ(b, 0xFF);

  // The cursor is made before the writes below and still sees them, so it reads the caller's
  // buffer and holds no copy; the buffer has to outlive it.
  BitCursor bits(buffer, sizeof buffer);
  SetBits(buffer, 5, 32, 0x12345678u);
  EXPECT_EQ(bits.UAt(5, 32), 0x12345678u);
  EXPECT_EQ(bits.UAt(0, 5), 0x1Fu);     // bits before the field untouched
  EXPECT_EQ(bits.UAt(37, 11), 0x7FFu);  // and after it
  SetBits(buffer, 24, 12, 1005);
  EXPECT_EQ(bits.UAt(24, 12), 1005u);
  EXPECT_TRUE(bits.Ok());

  // Every position and width against the bit-by-bit definition.
  std::mt19937 rng(3);
  uint8_t random[12];
  for (uint8_t& b : random) b = static_cast<uint8_t>(rng());
  BitCursor randomBits(random, sizeof random);
  // The 12 bytes hold 96 bits, so the furthest read, 64 bits from position 32, ends exactly at the
  // last bit and the cursor must stay good. A width of 0 reads as 0.
  for (unsigned pos = 0; pos + 64 <= 96; ++pos)
    for (unsigned count = 0; count <= 64; ++count) {
      uint64_t expected = 0;
      for (unsigned i = pos; i < pos + count; ++i)
        expected = (expected << 1) | ((random[i / 8] >> (7 - i % 8)) & 1u);
      ASSERT_EQ(randomBits.UAt(pos, count), expected) << pos << " " << count;
    }
  EXPECT_TRUE(randomBits.Ok());
}

TEST(GnssHelpers, AngleForms) {
  struct Case {
    double ddmm, degrees;
  };
  // Degrees times 100 plus minutes: 12030.5 is 120 + 30.5 / 60. For -50.0 there are no whole
  // degrees, and the sign rests on the minutes alone.
  const Case cases[] = {
      {12030.5, 120.508333333},
      {-3029.12, -30.485333333},
      {-50.0, -0.833333333},
      {0.0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DdmmToDegrees(c.ddmm), c.degrees, 1e-8) << c.ddmm;
    EXPECT_NEAR(DegreesToDdmm(c.degrees), c.ddmm, 1e-6) << c.degrees;
  }
  EXPECT_NEAR(DegreesToDdmm(-0.5), -30.0, 1e-9);  // between -1 and 0 the sign is kept

  struct DmsCase {
    double degrees;
    int d, m;
    double s;
  };
  // The first part that is not zero carries the sign. -0.12 degrees is 7.2 minutes, given as 0,
  // -7, 12.0; -0.001 degrees is 3.6 seconds, given as 0, 0, -3.6.
  const DmsCase dms[] = {
      {30.5125, 30, 30, 45.0}, {-30.5125, -30, 30, 45.0},
      {-0.12, 0, -7, 12.0},  // a longitude of -0.12 must stay west
      {-0.001, 0, 0, -3.6},    {0.0, 0, 0, 0.0},
  };
  for (const DmsCase& c : dms) {
    // Starting at 99, a value no case expects, makes an output left unset fail.
    int d = 99, m = 99;
    double s = 99;
    DegreesToDms(c.degrees, d, m, s);
    EXPECT_EQ(d, c.d) << c.degrees;
    EXPECT_EQ(m, c.m) << c.degrees;
    EXPECT_NEAR(s, c.s, 1e-7) << c.degrees;
  }
}

TEST(GnssHelpers, NmeaChecksum) {
  const std::string good = "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76";
  EXPECT_TRUE(CheckNmeaChecksum(good));
  struct Case {
    std::string sentence;
    bool ok;
  };
  // The checksum is the XOR of the characters between '$' and '*', so for "$A*41" it is just 'A',
  // 0x41. Exactly two hexadecimal digits must follow the '*'.
  const Case cases[] = {
      {"$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76", true},
      {"$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*77", false},
      {"$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*760", false},
      {"GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76", false},
      {"$GPGGA,092750.000", false},
      {"$A*41", true},
      {"$A*4G", false},  // not hexadecimal
      {"$A*G1", false},
      {"$A* 1", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckNmeaChecksum(c.sentence), c.ok) << c.sentence;
}

TEST(GnssHelpers, ChecksumsAndCrc) {
  const uint8_t bytes[] = {0x02, 0xFF, 0x03};
  // The sum is 0x104, of which only the low byte is kept.
  EXPECT_EQ(Checksum8(bytes, 3), 0x04);
  // This CRC starts at 0 and is not inverted at the end, unlike the common zlib form, so its value
  // for "abc" differs from that one and empty input gives 0.
  EXPECT_EQ(Crc32("abc"), 0xCA6598D0u);
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);

  // The table form must agree with the bit-by-bit rule on arbitrary data.
  std::mt19937 rng(7);
  std::string data(1000, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  uint32_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  EXPECT_EQ(Crc32(data), crc);
  // Every length, so each tail of the eight-byte steps is met.
  for (size_t length = 0; length <= 40; ++length) {
    uint32_t bitwise = 0;
    for (size_t k = 0; k < length; ++k) {
      bitwise ^= static_cast<unsigned char>(data[k]);
      for (int i = 0; i < 8; ++i)
        bitwise = (bitwise & 1) ? (bitwise >> 1) ^ 0xEDB88320u : bitwise >> 1;
    }
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(data.data()), length), bitwise) << length;
  }
}

TEST(GnssHelpers, ReceiverAsciiLogLines) {
  const std::string inner = "RANGEA,COM1,0,55.5,FINESTEERING,1761,317610.000,00000000,5103,9570;0";
  // The CRC covers the text between '#' and '*' and is written as eight digits. The zero padding
  // is needed because a line with seven digits is refused.
  const std::string crc = platform::Format("%08x", Crc32(inner));
  struct Case {
    std::string line;
    const char* name;
  };
  const Case cases[] = {
      {"#" + inner + "*" + crc + "\r\n", "RANGEA"},
      {"#" + inner + "*" + crc, "RANGEA"},
      {"#" + inner + "*" + (crc[0] == '0' ? "1" : "0") + crc.substr(1), ""},  // CRC wrong
      {"#" + inner + "*" + crc.substr(1), ""},                                // seven digits
      {"#RANGEB" + inner.substr(6) + "*" + crc, ""},                          // no ASCII name
      {"<OK", ""},
      {"$GPGGA,1,2*4F", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReceiverAsciiLogName(c.line), c.name) << c.line;
}

TEST(GnssHelpers, GeodeticRoundTripAndSpecialPoints) {
  double x, y, z, lat, lon, h;
  // Angles are in radians, latitude before longitude.
  GeodeticToEcef(0.5, 2.0, 100.0, x, y, z);
  ASSERT_TRUE(EcefToGeodetic(x, y, z, lat, lon, h));
  EXPECT_NEAR(lat, 0.5, 1e-10);
  EXPECT_NEAR(lon, 2.0, 1e-12);
  EXPECT_NEAR(h, 100.0, 1e-4);

  for (double sign : {1.0, -1.0}) {
    // On the axis, at the polar radius, any longitude would fit; the helper must settle on 0 and
    // still find the height.
    ASSERT_TRUE(EcefToGeodetic(0, 0, sign * 6356752.3142, lat, lon, h));
    EXPECT_DOUBLE_EQ(lat, sign * M_PI / 2);
    EXPECT_EQ(lon, 0.0);
    EXPECT_NEAR(h, 0.0, 1e-3);
  }

  GeodeticToEcef(0.0, 0.0, 0.0, x, y, z);
  EXPECT_DOUBLE_EQ(x, kWgs84A);
  ASSERT_TRUE(EcefToGeodetic(x, y, z, lat, lon, h));
  EXPECT_NEAR(h, 0.0, 1e-6);
}

TEST(GnssHelpers, EcefToGeodeticRefusesNonFiniteInput) {
  const double bad[] = {NAN, INFINITY, -INFINITY};
  for (double v : bad) {
    double lat = 0, lon = 0, h = 0;
    EXPECT_FALSE(EcefToGeodetic(v, 1.0, 1.0, lat, lon, h));
    EXPECT_FALSE(EcefToGeodetic(1e6, 1e6, v, lat, lon, h));
    // The refusal also overwrites the latitude, set to 0 above, with NaN, so a caller who ignores
    // the result gets no plausible position.
    EXPECT_TRUE(std::isnan(lat));
  }
}

TEST(GnssHelpers, MatMul3AndEnu) {
  const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // column by column
  const double v[3] = {1, 0, 0};
  double out[3] = {10, 10, 10};
  // The result is 1.0 * M * v + 0.0 * out, so the tens are dropped and the first column remains.
  MatMul3(m, v, out, 1.0, 0.0, "NN");
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 3);
  // "T" transposes the matrix, so v now picks the first row, 1, 4, 7. It is doubled and added to
  // the 1, 2, 3 left by the call before; the order of the two calls matters.
  MatMul3(m, v, out, 2.0, 1.0, "TN");
  EXPECT_EQ(out[0], 1 + 2 * 1);
  EXPECT_EQ(out[1], 2 + 2 * 4);
  EXPECT_EQ(out[2], 3 + 2 * 7);

  // At (0, 0) east is +y, north is +z, up is +x.
  const double dx[3] = {1, 2, 3};
  double enu[3];
  EcefToEnu(0.0, 0.0, dx, enu);
  EXPECT_NEAR(enu[0], 2, 1e-12);
  EXPECT_NEAR(enu[1], 3, 1e-12);
  EXPECT_NEAR(enu[2], 1, 1e-12);
}

TEST(GnssHelpers, GpsWordParityAgreesWithTheInterfaceMasks) {
  // Each parity bit is the parity of the word under one of these masks (previous D29/D30 on
  // top, then d1..d24, then the six parity bits).
  const uint32_t masks[6] = {0xBB1F3480, 0x5D8F9A40, 0xAEC7CD00,
                             0x5763E680, 0x6BB1F340, 0x8B7A89C0};
  std::mt19937 rng(42);
  for (int n = 0; n < 200; ++n) {
    // The top two bits stand for the previous word's D29 and D30; the low six stay clear for the
    // parity.
    uint32_t word = rng() & 0xFFFFFFC0u;
    // When the previous D30 is set, the 24 data bits are sent inverted. The parity is taken over
    // the plain bits, while the word itself keeps the sent ones.
    uint32_t plain = (word & 0x40000000u) ? word ^ 0x3FFFFFC0u : word;
    uint32_t parity = 0;
    for (uint32_t mask : masks) parity = (parity << 1) | (std::popcount(plain & mask) & 1u);
    word |= parity;
    uint8_t data[3] = {};
    ASSERT_TRUE(CheckGpsWordParity(word, data)) << std::hex << word;
    // The bytes handed back are the plain data, with any inversion undone.
    EXPECT_EQ(data[0], static_cast<uint8_t>(plain >> 22));
    EXPECT_EQ(data[2], static_cast<uint8_t>(plain >> 6));
    // Flips one of bits 10 to 29, all of them data bits, so a single wrong data bit must be
    // caught.
    EXPECT_FALSE(CheckGpsWordParity(word ^ (1u << (10 + n % 20)), data));
  }
}
