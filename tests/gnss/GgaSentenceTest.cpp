/*
 * Checks the reading of GGA sentences into a fix, and of the latitude, longitude and time fields
 * on their own. A shared table of coordinate cases goes through both the field reader and the
 * whole-line parser, which must agree. Literal sentences then pin down the units, the signs and
 * the optional parts, and a list of damaged ones must give no fix at all rather than a partly
 * filled one.
 */
#include "stationdesk/core/gnss/GgaSentence.h"

#include <gtest/gtest.h>

#include "tests/common/GgaCases.h"

namespace {

// In degrees; on the ground this is about a tenth of a millimetre.
constexpr double kDegrees = 1e-9;

TEST(GgaSentence, OneReaderGivesEachSentenceItsPositionOrNone) {
  for (const gga_cases::Case& c : gga_cases::Table()) {
    SCOPED_TRACE(gga_cases::Describe(c));
    const std::optional<NmeaPosition> position =
        ReadNmeaPosition(c.latitude, c.northSouth, c.longitude, c.eastWest);
    const std::optional<GgaFix> fix = ParseGgaLine(gga_cases::Sentence(c));
    // Both readers must accept or refuse a case together. These are assertions because the
    // optionals are dereferenced below.
    ASSERT_EQ(position.has_value(), c.northDegrees.has_value());
    ASSERT_EQ(fix.has_value(), c.northDegrees.has_value());
    if (!c.northDegrees) continue;
    EXPECT_NEAR(position->latitude, *c.northDegrees, 1e-12);
    EXPECT_NEAR(position->longitude, c.eastDegrees, 1e-12);
    // Compared exactly, without a tolerance: the line parser must give the very same doubles as
    // the field reader.
    EXPECT_EQ(fix->latitude, position->latitude);
    EXPECT_EQ(fix->longitude, position->longitude);
    EXPECT_EQ(fix->quality, 4);
  }
}

TEST(GgaSentence, ReadsRealSentencesWithTheirOwnHemispheres) {
  const std::optional<GgaFix> south =
      ParseGgaLine("$GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,*56\r\n");
  ASSERT_TRUE(south);
  // 00:39:56 is 39 * 60 + 56 = 2396 seconds of the day.
  EXPECT_NEAR(south->utcDaySeconds, 2396.0, 1e-12);
  // The last two digits before the point belong to the minutes: 4552.65403 is 45 degrees and
  // 52.65403 minutes, negative for S.
  EXPECT_NEAR(south->latitude, -(45.0 + 52.65403 / 60.0), kDegrees);
  EXPECT_NEAR(south->longitude, 170.0 + 30.00668 / 60.0, kDegrees);
  EXPECT_EQ(south->quality, 1);
  EXPECT_EQ(south->satellites, 12);
  EXPECT_EQ(south->altitude, 14.2);
  EXPECT_EQ(south->undulation, 1.8);
  EXPECT_EQ(south->age, 0.0);  // empty age field

  // Text before the '$' is skipped, and a sentence without a '*' is accepted with no checksum to
  // compare. The longitude 11315.0000 W is 113 degrees 15 minutes, so -113.25.
  const std::optional<GgaFix> west = ParseGgaLine(
      "noise $GPGGA,235959.60,2230.0000,N,11315.0000,W,4,20,0.9,5.0,M,-2.5,M,1.2,0000");
  ASSERT_TRUE(west);
  EXPECT_NEAR(west->utcDaySeconds, 86399.6, 1e-12);
  EXPECT_NEAR(west->longitude, -113.25, kDegrees);
  EXPECT_EQ(west->age, 1.2);

  // A leap second and the last moment before it still are times of day.
  EXPECT_EQ(NmeaTimeToDaySeconds("235960"), 86400.0);
  // As a double this text rounds up to 235961, which would count as second 61. The result still
  // has to stay below 86401, so the reader must not let the rounding reach the next second.
  EXPECT_LT(*NmeaTimeToDaySeconds("235960.99999999999999999"), 86401.0);
  // The digits are split from the right, so 12345.5 is 1:23:45.5, or 5025.5 seconds.
  EXPECT_EQ(NmeaTimeToDaySeconds("12345.5"), 1.0 * 3600 + 23 * 60 + 45.5);  // hour without its zero
}

TEST(GgaSentence, UnusableSentences) {
  // Most rows are the good southern sentence from the test above with one thing changed. They
  // leave the checksum out, since a stale one would get the line refused before the named field
  // was judged.
  const char* cases[] = {
      "$GPGGA,053229.438,,,,,0,00,,,M,0.0,M,,0000*56",                            // no position
      "$GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,*57",  // wrong checksum
      "$GNGGA,003956.00,4552.65403,,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,",      // no letter
      "$GNGGA,003956.00,4552.65403,X,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,",     // bad letter
      "$GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,,M,,",        // no separation
      "$GNGGA,003956.00,4552.65403,S,17030.00668,E,1",                            // cut short
      "$GNRMC,003956.00,A,4552.65403,S,17030.00668,E,0.0,,GGA",                // not a GGA sentence
      "GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,",   // no '$'
      "$GNGGA,869047.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,",  // hour 86
      "$GNGGA,006000.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,",  // minute 60
      "$GNGGA,003961.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,",  // second 61
      "$GNGGA,003956.1e5,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,",  // exponent
      "$GNGGA,-03956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,",   // sign
      "$GNGGA,003956.00,9130.00000,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,",   // 91 degrees
      "$GNGGA,003956.00,4552.65403,S,18030.00668,E,1,12,0.64,14.2,M,1.8,M,,",   // 180.5 degrees
      "$GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,nan,M,1.8,M,,",    // NaN height
      "$GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,inf,M,,",  // endless separation
  };
  for (const char* line : cases) {
    EXPECT_FALSE(ParseGgaLine(line)) << line;
  }
}

}  // namespace
