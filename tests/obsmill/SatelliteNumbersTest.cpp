/*
 * Checks the satellite numbering, the per-epoch satellite list, carrier wavelengths and
 * observation codes against fixed values. The expected numbers show one continuous numbering: BDS
 * C01-C35 from 33, GLONASS from 68, Galileo from 92, QZSS from 128 and C36-C63 from 135 to 162.
 * Zero stands for a refused input in these mappings.
 */
#include "obsmill/ObsTypes.h"
#include "obsmill/SatelliteNumbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The three mapping functions share one signature, so a function pointer lets a single table drive
// them all.
struct MappingCase {
  const char* what;
  int (*map)(int, int);
  int system;
  int prn;
  int expected;
};

TEST(SatelliteNumbers, MappingsStayInsideTheirSystem) {
  // Many rows sit on either side of a range's end, where a missing bound would run into the next
  // system: GLONASS 61 gives 91, while 62 must give 0 and not 92, which is E01.
  const MappingCase cases[] = {
      {"system GPS 5", SystemPrnToSatellite, kSysGps, 5, 5},
      {"system QZSS 193", SystemPrnToSatellite, kSysQzss, 193, 128},
      {"system QZSS 200", SystemPrnToSatellite, kSysQzss, 200, 0},
      {"system BDS 35", SystemPrnToSatellite, kSysBds, 35, 67},
      {"system BDS 36 after the older ranges", SystemPrnToSatellite, kSysBds, 36, 135},
      {"system BDS 63", SystemPrnToSatellite, kSysBds, 63, 162},
      {"system BDS 64", SystemPrnToSatellite, kSysBds, 64, 0},
      {"system Galileo 36", SystemPrnToSatellite, kSysGalileo, 36, 127},
      {"system GLONASS 25", SystemPrnToSatellite, kSysGlonass, 25, 0},
      {"A BDS 161", ReceiverPrnToSatellite, kSysBds, 161, 33},
      {"A BDS 195", ReceiverPrnToSatellite, kSysBds, 195, 67},
      {"A BDS 196 is C36", ReceiverPrnToSatellite, kSysBds, 196, 135},
      {"A BDS 223 is C63", ReceiverPrnToSatellite, kSysBds, 223, 162},
      {"A BDS 224", ReceiverPrnToSatellite, kSysBds, 224, 0},
      {"A GLONASS 38", ReceiverPrnToSatellite, kSysGlonass, 38, 68},
      {"A GLONASS 61", ReceiverPrnToSatellite, kSysGlonass, 61, 91},
      {"A GLONASS 62 would be E01", ReceiverPrnToSatellite, kSysGlonass, 62, 0},
      {"A Galileo 70", ReceiverPrnToSatellite, kSysGalileo, 70, 92},
      {"A Galileo 3 as sent", ReceiverPrnToSatellite, kSysGalileo, 3, 94},
      {"A Galileo 37", ReceiverPrnToSatellite, kSysGalileo, 37, 0},
      {"A Galileo 250 would wrap", ReceiverPrnToSatellite, kSysGalileo, 250, 0},
      {"A QZSS", ReceiverPrnToSatellite, kSysQzss, 193, 0},
      {"B QZSS 199", ReceiverPrnToSatelliteAlt, kSysQzss, 199, 134},
      {"B QZSS 202 past the table", ReceiverPrnToSatelliteAlt, kSysQzss, 202, 0},
      {"B GLONASS 62", ReceiverPrnToSatelliteAlt, kSysGlonass, 62, 0},
      {"B Galileo 1", ReceiverPrnToSatelliteAlt, kSysGalileo, 1, 92},
      {"B BDS 35", ReceiverPrnToSatelliteAlt, kSysBds, 35, 67},
      {"B BDS 36", ReceiverPrnToSatelliteAlt, kSysBds, 36, 135},
  };
  for (const auto& c : cases) EXPECT_EQ(c.map(c.system, c.prn), c.expected) << c.what;
  int prn = 0;
  EXPECT_EQ(SatelliteToSystem(33, prn), kSysBds);
  EXPECT_EQ(prn, 1);
  EXPECT_EQ(SatelliteToSystem(128, prn), kSysQzss);
  // QZSS comes back as 1, not as the 193 that SystemPrnToSatellite takes, so the two are not exact
  // inverses for this system.
  EXPECT_EQ(prn, 1);
  EXPECT_EQ(SatelliteToSystem(135, prn), kSysBds);
  EXPECT_EQ(prn, 36);
  EXPECT_EQ(SatelliteToSystem(162, prn), kSysBds);
  EXPECT_EQ(prn, 63);
  EXPECT_EQ(SatelliteToSystem(163, prn), kSysNone);
  // The output still held 63 from the call before, so this also shows that an unknown number
  // resets it.
  EXPECT_EQ(prn, 0);
  // An epoch lists BDS-3 with the other BDS satellites, before GLONASS.
  EXPECT_LT(ListingOrder(67), ListingOrder(135));
  // The listing order differs from the numbering: C63 is 162, yet it comes before R01, which is
  // 68.
  EXPECT_LT(ListingOrder(162), ListingOrder(68));
  EXPECT_LT(ListingOrder(127), ListingOrder(128));
}

TEST(SatelliteNumbers, FullEpochRefusesANewSatellite) {
  ObsEpoch epoch;
  for (int sat = 1; sat <= kMaxEpochSatellites; ++sat)
    ASSERT_GE(FindOrAddSatellite(epoch, sat, 1.0), 0);
  // Needs a number the loop has not added, so kMaxEpochSatellites must stay below 133.
  EXPECT_EQ(FindOrAddSatellite(epoch, 133, 1.0), -1);
  // A satellite already present is still found in a full epoch, at index 4 as the fifth one added.
  EXPECT_EQ(FindOrAddSatellite(epoch, 5, 1.0), 4);
}

TEST(SatelliteNumbers, Wavelengths) {
  EXPECT_NEAR(CarrierWavelength(1, 0, 0), 0.190293672798, 1e-12);
  // Zero means that there is no wavelength for this satellite and frequency index.
  EXPECT_EQ(CarrierWavelength(92, 2, 0), 0.0);
  // R01 default channel 1.
  EXPECT_NEAR(CarrierWavelength(68, 0, 0), kSpeedOfLight / 1602.5625e6, 1e-12);
  // Channel -7 lowers the carrier by 3.0625 MHz, to 1242.9375 MHz.
  EXPECT_NEAR(CarrierWavelength(68, 1, -7), kSpeedOfLight / (1246e6 - 7 * 0.4375e6), 1e-12);
  EXPECT_EQ(CarrierWavelength(200, 0, 0), 0.0);
}

TEST(ObsCodes, TextBothWays) {
  int frequency = 0;
  EXPECT_EQ(ObsCodeFromText("2X", frequency), 18);
  EXPECT_EQ(frequency, 2);
  EXPECT_EQ(ObsCodeFromText("6I", frequency), 42);
  EXPECT_EQ(frequency, 4);
  EXPECT_EQ(ObsCodeFromText("9Z", frequency), 0);
  // The frequency was 4 after the call before, so an unknown text has to write the zero itself.
  EXPECT_EQ(frequency, 0);
  EXPECT_STREQ(ObsCodeText(48), "1Q");
}

}  // namespace
