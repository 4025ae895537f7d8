/*
 * Checks satellite numbering, GPS and GLONASS time conversion, signed bit reads and number
 * formatting. The time tests use fixed dates at the edges (leap seconds, week ends, the first and
 * last accepted year) and also send results back through the opposite conversion. The formatting
 * tests compare with fixed texts or with snprintf. Each test builds its own inputs, so none
 * depends on another having run.
 */
#include "obsmill/GnssTime.h"
#include "obsmill/RinexNavWriter.h"
#include "obsmill/SatelliteNumbers.h"
#include "obsmill/TextFormat.h"
#include "stationdesk/core/gnss/BitCursor.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// One row of the mapping table: the function to call, its two arguments and the satellite number
// it must give.
struct MappingCase {
  const char* what;
  int (*map)(int, int);
  int system;
  int prn;
  int expected;
};

TEST(SatelliteNumbers, MappingsStayInsideTheirSystem) {
  // Rows come in pairs around the range ends. BDS is split: C35 is 67, but C36 goes on at 135,
  // since 68 to 134 belong to GLONASS, Galileo and QZSS. A PRN outside its range must give 0, not
  // a neighbour's number.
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
  // The row's text is printed on failure, as the loop would otherwise not tell which mapping went
  // wrong.
  for (const auto& c : cases) EXPECT_EQ(c.map(c.system, c.prn), c.expected) << c.what;
  int prn = 0;
  // The reverse direction returns the system and writes the PRN within it through the reference:
  // 33 is the first BDS satellite, 135 is C36.
  EXPECT_EQ(SatelliteToSystem(33, prn), kSysBds);
  EXPECT_EQ(prn, 1);
  EXPECT_EQ(SatelliteToSystem(128, prn), kSysQzss);
  EXPECT_EQ(prn, 1);
  EXPECT_EQ(SatelliteToSystem(135, prn), kSysBds);
  EXPECT_EQ(prn, 36);
  EXPECT_EQ(SatelliteToSystem(162, prn), kSysBds);
  EXPECT_EQ(prn, 63);
  // 162 is the last number in use; one past it gives no system and clears the PRN left by the call
  // before.
  EXPECT_EQ(SatelliteToSystem(163, prn), kSysNone);
  EXPECT_EQ(prn, 0);
  // An epoch lists BDS-3 with the other BDS satellites, before GLONASS.
  EXPECT_LT(ListingOrder(67), ListingOrder(135));
  // Sorting by the satellite number alone would fail here, as 162 has to come before 68.
  EXPECT_LT(ListingOrder(162), ListingOrder(68));
  EXPECT_LT(ListingOrder(127), ListingOrder(128));
}

TEST(SatelliteNumbers, FullEpochRefusesANewSatellite) {
  ObsEpoch epoch;
  for (int sat = 1; sat <= kMaxEpochSatellites; ++sat)
    ASSERT_GE(FindOrAddSatellite(epoch, sat, 1.0), 0);
  // The list is full and 133 is not in it, which holds only while kMaxEpochSatellites is below
  // 133.
  EXPECT_EQ(FindOrAddSatellite(epoch, 133, 1.0), -1);
  // The lookup comes before the refusal: satellite 5, added fifth, is returned at index 4.
  EXPECT_EQ(FindOrAddSatellite(epoch, 5, 1.0), 4);
}

TEST(SatelliteNumbers, Wavelengths) {
  // The speed of light over 1575.42 MHz, the GPS L1 carrier.
  EXPECT_NEAR(CarrierWavelength(1, 0, 0), 0.190293672798, 1e-12);
  EXPECT_EQ(CarrierWavelength(92, 2, 0), 0.0);
  // R01 default channel 1.
  EXPECT_NEAR(CarrierWavelength(68, 0, 0), kSpeedOfLight / 1602.5625e6, 1e-12);
  // GLONASS carriers depend on the channel: 1246 MHz less 7 steps of 0.4375 MHz is 1242.9375 MHz.
  EXPECT_NEAR(CarrierWavelength(68, 1, -7), kSpeedOfLight / (1246e6 - 7 * 0.4375e6), 1e-12);
  // 200 lies past the last satellite number, so there is no wavelength to give.
  EXPECT_EQ(CarrierWavelength(200, 0, 0), 0.0);
}

// Obsmill's time conversions take the library's GPS-UTC of the instant itself, whatever the
// value the receivers' messages carried.
TEST(GnssTime, LeapSeconds) {
  EXPECT_EQ(LeapSecondsAtGps(1851, 259216.5), 16);  // 2015-06-30 23:59:60 UTC
  // The new value holds from the very second after the leap second, half a second after the
  // instant above.
  EXPECT_EQ(LeapSecondsAtGps(1851, 259217), 17);
  EXPECT_EQ(LeapSecondsAtGps(2000, 1000), 18);
  EXPECT_EQ(LeapSecondsAtGps(1000, 1000), 13);
  // This is 2009-01-01 00:00:00 in GPS time, still 14 s before midnight UTC, so the leap second of
  // that night has not yet counted.
  EXPECT_EQ(LeapSecondsAtGps(1512, 345600), 14);
}

TEST(GnssTime, CalendarToWeek) {
  int week = 0;
  double seconds = 0;
  // The arguments run day, hour, minute, seconds, year, month. The accepted years begin with 1981,
  // so the last day of 1980 is refused.
  EXPECT_FALSE(CalendarToGpsWeek(31, 0, 0, 0, 1980, 12, week, seconds));
  ASSERT_TRUE(CalendarToGpsWeek(1, 0, 0, 0, 2024, 1, week, seconds));
  // Week 2295 begins on Sunday 2023-12-31, so Monday 1 January is 86400 s into it.
  EXPECT_EQ(week, 2295);
  EXPECT_EQ(seconds, 86400.0);
}

// Every day from 1981 to 2100 goes to its week and back through the other direction's own
// arithmetic; years past 2100, however large, are refused at once (no loop over the years).
TEST(GnssTime, CalendarToWeekAgreesWithWeekToCalendarOnEveryDayAndRefusesLaterYears) {
  int week = 0;
  double seconds = 0;
  // Day 361 after 1980-01-06 is 1981-01-01, and day 44189 is 2100-12-31, the last one accepted.
  for (int day = 361; day < 44190; ++day) {
    // 3723.5 s is 01:02:03.5, which a double holds exactly, so the comparisons below can ask for
    // equality.
    const CalendarTime date =
        GpsWeekToCalendar(day / 7, (day % 7) * 86400.0 + 3723.5, CalendarRounding::kExact);
    ASSERT_TRUE(CalendarToGpsWeek(date.day, date.hour, date.minute, date.seconds, date.year,
                                  date.month, week, seconds))
        << date.year << '-' << date.month << '-' << date.day;
    ASSERT_EQ(week * 7 + static_cast<int>(seconds / 86400.0), day);
    ASSERT_EQ(std::fmod(seconds, 86400.0), 3723.5);
  }
  // Confirms that the loop's last day really lies in 2100 and the bound was not set too early.
  EXPECT_EQ(GpsWeekToCalendar(44189 / 7, (44189 % 7) * 86400.0, CalendarRounding::kExact).year,
            2100);
  EXPECT_FALSE(CalendarToGpsWeek(1, 0, 0, 0, 2101, 1, week, seconds));
  EXPECT_FALSE(CalendarToGpsWeek(1, 0, 0, 0, std::numeric_limits<int>::max(), 1, week, seconds));
  // A GLONASS four-year interval past 2100 dates nothing.
  EXPECT_EQ(GloDayToGpsTime(0, 31, 1, week), 0.0);
  // A refused date gives zero in both outputs, the returned seconds and the week.
  EXPECT_EQ(week, 0);
}

TEST(GnssTime, WeekToCalendarCarriesIntoTheMinute) {
  // 4 ms past midnight disappears at hundredths, while kExact keeps it below.
  const CalendarTime normal = GpsWeekToCalendar(2295, 86400.004, CalendarRounding::kHundredths);
  EXPECT_EQ(normal.hour, 0);
  EXPECT_EQ(normal.seconds, 0.0);
  const CalendarTime exact = GpsWeekToCalendar(2295, 86400.004, CalendarRounding::kExact);
  EXPECT_NEAR(exact.seconds, 0.004, 1e-9);
  EXPECT_EQ(exact.day, 1);
  // 59.996 s: rounds up into the next minute, hour and day, never "60.00".
  const CalendarTime carry =
      GpsWeekToCalendar(2295, 86400.0 * 2 - 0.004, CalendarRounding::kHundredths);
  // The instant is 1 January 23:59:59.996; rounding to hundredths has to come before the split
  // into fields for the carry to reach the day.
  EXPECT_EQ(carry.day, 2);
  EXPECT_EQ(carry.hour, 0);
  EXPECT_EQ(carry.minute, 0);
  EXPECT_EQ(carry.seconds, 0.0);
  const CalendarTime sub =
      GpsWeekToCalendar(2295, 86400.0 * 2 - 0.00000004, CalendarRounding::kExact);
  // kExact carries too: 40 ns before midnight would print as 60.0000000 with seven decimals.
  EXPECT_EQ(sub.minute, 0);
  EXPECT_EQ(sub.seconds, 0.0);
  const CalendarTime event =
      GpsWeekToCalendar(2295, 86400.0 + 43200.1234567, CalendarRounding::kExact);
  EXPECT_EQ(event.hour, 12);
  EXPECT_NEAR(event.seconds, 0.1234567, 1e-9);
  // The GPS origin and a leap day.
  const CalendarTime origin = GpsWeekToCalendar(0, 0, CalendarRounding::kExact);
  // Year, month and day are packed into one number, so a single comparison covers all three.
  EXPECT_EQ(origin.year * 10000 + origin.month * 100 + origin.day, 19800106);
  int week = 0;
  double sow = 0;
  ASSERT_TRUE(CalendarToGpsWeek(29, 13, 5, 7.5, 2024, 2, week, sow));
  const CalendarTime back = GpsWeekToCalendar(week, sow, CalendarRounding::kExact);
  EXPECT_EQ(back.year * 10000 + back.month * 100 + back.day, 20240229);
  EXPECT_EQ(back.hour * 3600 + back.minute * 60 + back.seconds, 13 * 3600 + 5 * 60 + 7.5);
}

TEST(GnssTime, TenBitWeekNearestTheReference) {
  // 2300 is 2 * 1024 + 252, so the ten-bit value 252 stands for it.
  EXPECT_EQ(ResolveGpsWeek10(252, 2300), 2300);
  EXPECT_EQ(ResolveGpsWeek10(252, 2299), 2300);
  // The candidates 2047 and 3071 both leave 1023; the one nearer to 2049 wins. The next line
  // crosses the rollover the other way, from 2047 up to 2049.
  EXPECT_EQ(ResolveGpsWeek10(1023, 2049), 2047);
  EXPECT_EQ(ResolveGpsWeek10(1, 2047), 2049);
  EXPECT_EQ(ResolveGpsWeek10(737, 1761), 1761);
}

TEST(GnssTime, GlonassTimeRoundTrip) {
  // A GPS week and time with the GLONASS week and time they must become.
  struct Case {
    int week;
    double gps;
    int gloWeek;
    double glo;
  };
  // GLONASS time is UTC + 3 h: in the next week from Saturday 21:00 UTC, by the instant's GPS-UTC.
  const Case cases[] = {
      {2300, 604790.0, 2301, 604790.0 - 18 + 10800 - 604800},
      {1930, 6 * 86400 + 21 * 3600 + 50 * 60 + 18.0, 1931, 50 * 60},
      {1513, 6 * 86400 + 21 * 3600 + 15.0, 1514, 0.0},
      {1000, 86400.0, 1000, 86400.0 - 13 + 10800},
  };
  for (const Case& c : cases) {
    int week = c.week;
    // 18 is passed for each case, although the expected results of weeks 1513 and 1000 use 15 and
    // 13: with the week known, the instant's own leap seconds must override the carried value. The
    // week is changed in place.
    const double glo = GpsTimeToGloTime(&week, c.gps, 18);
    EXPECT_EQ(week, c.gloWeek) << c.week;
    EXPECT_DOUBLE_EQ(glo, c.glo) << c.week;
    // Starts from the GLONASS week just written, so the way back must also undo the week change.
    EXPECT_DOUBLE_EQ(GloTimeToGpsTime(&week, glo, 18), c.gps) << c.week;
    EXPECT_EQ(week, c.week);
  }
  // The data's week not known yet: the carried value.
  EXPECT_DOUBLE_EQ(GpsTimeToGloTime(nullptr, 1000.0, 17), 1000.0 - 17 + 10800);
}

TEST(BitFields, SignedReads) {
  const uint8_t ones[] = {0xF0};
  const uint8_t seven[] = {0x70};
  // The same four bits 1111 read as -1 when signed and 15 when unsigned; 0111 has a clear sign bit
  // and stays 7.
  EXPECT_EQ(BitCursor(ones, 1).SAt(0, 4), -1);
  EXPECT_EQ(BitCursor(seven, 1).SAt(0, 4), 7);
  EXPECT_EQ(BitCursor(ones, 1).UAt(0, 4), 15u);
}

TEST(RinexNumbers, NineteenCharactersAlways) {
  // Twelve digits follow the point. 0.99999999999996 rounds up to 1, which must be written as 0.1
  // with exponent +01, not as 1.0 with exponent +00.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1234.5, " 0.123450000000E+04"},
      {-0.0000123, "-0.123000000000E-04"},
      {0.0, " 0.000000000000E+00"},
      {0.99999999999996, " 0.100000000000E+01"},
      {-999999999999.6, "-0.100000000000E+13"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatRinexDouble(c.value), c.text) << c.value;
    EXPECT_EQ(FormatRinexDouble(c.value).size(), 19u);
  }
}

}  // namespace

namespace {

TEST(TextFormat, FixedFormatterAgreesWithPrintf) {
  // The list mixes zeros, small values, decimal ties and magnitudes up to 1e16, in both signs.
  std::vector<double> values = {0.0,
                                -0.0004,
                                0.0005,
                                0.0015,
                                2.5e-4,
                                123.4565,
                                -123.4565,
                                999999999.9994,
                                -99999999.9996,
                                21131353.977,
                                1e15,
                                -1e16,
                                0.125,
                                45.0};
  uint64_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Dropping 11 bits leaves 53, as many as a double holds exactly, so the quotient lies in [0,
    // 1).
    const double unit = static_cast<double>(seed >> 11) / 9007199254740992.0;
    values.push_back((unit - 0.5) * std::pow(10.0, static_cast<int>(seed % 12)));
  }
  // The receivers' fixed-point values (1/128 m, 1/256 cycle and Hz) fall on exact decimal ties
  // every 16th or 32nd step; next to a tie, one ulp decides.
  for (int k = -4096; k <= 4096; ++k) {
    for (double offset : {0.0, 21131353.0, -111046086.0, 123456789012.0}) {
      values.push_back(offset + k / 128.0);
      values.push_back(offset + k / 256.0);
      values.push_back(offset + k / 2048.0);
    }
    const double tie = k * 1e-3 + 5e-4;
    // The neighbouring doubles on both sides of a half-thousandth show a formatter that rounds
    // from an inexact product.
    values.push_back(std::nextafter(tie, 1e300));
    values.push_back(std::nextafter(tie, -1e300));
  }
  for (double v : values) {
    // All values must match at each of these decimal counts, however large they are, including 0
    // and 9.
    for (int decimals : {0, 3, 4, 7, 9}) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%14.*f", decimals, v);
      // AppendFixed adds to its string, so each comparison starts with an empty one. The width of
      // 14 is a minimum: 123456789012 with 4 decimals takes 17 characters.
      std::string actual;
      AppendFixed(actual, v, 14, decimals);
      ASSERT_EQ(actual, expected) << v;
    }
  }
}

}  // namespace

namespace {

TEST(GnssTime, GlonassDayAndObsCodes) {
  int week = 0;
  // N4 = 7 is 2020-2023; day 60 of its first (leap) year is 29 February; index 4 is 01:00.
  const double seconds = GloDayToGpsTime(4, 7, 60, week);
  int expectedWeek = 0;
  double expectedSeconds = 0;
  // The expected time is 01:00 taken straight from the calendar, so the conversion keeps the
  // GLONASS clock reading and removes neither the three hours nor the leap seconds.
  ASSERT_TRUE(CalendarToGpsWeek(29, 1, 0, 0, 2020, 2, expectedWeek, expectedSeconds));
  EXPECT_EQ(week, expectedWeek);
  EXPECT_EQ(seconds, expectedSeconds);
  // Day 367 is the first day of the second year.
  GloDayToGpsTime(0, 7, 367, week);
  // 2020 has 366 days, so a conversion that gave it 365 would land on 2 January instead of 1
  // January.
  ASSERT_TRUE(CalendarToGpsWeek(1, 0, 0, 0, 2021, 1, expectedWeek, expectedSeconds));
  EXPECT_EQ(week, expectedWeek);

  int frequency = 0;
  EXPECT_EQ(ObsCodeFromText("2X", frequency), 18);
  EXPECT_EQ(frequency, 2);
  EXPECT_EQ(ObsCodeFromText("6I", frequency), 42);
  EXPECT_EQ(frequency, 4);
  EXPECT_EQ(ObsCodeFromText("9Z", frequency), 0);
  // An unknown text gives code 0 and overwrites the 4 left by the call before.
  EXPECT_EQ(frequency, 0);
  EXPECT_STREQ(ObsCodeText(48), "1Q");
}

}  // namespace
