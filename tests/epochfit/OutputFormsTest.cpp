/*
 * Pins down the text that a computed mark turns into: the time and position records with their
 * CRC, and the dialog's latitude/longitude, GGA and ECEF lines. Mark builds one fixed result whose
 * position, time of day and class a test may vary, and the formatters are called on it directly,
 * so no positioning runs here. The expected strings are largely literal, so a changed width,
 * precision or rounding rule shows up at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "epochfit/CMarkPositioner.h"
#include "epochfit/MarkOutputForms.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

MarkResult Mark(double latitude, double longitude, double daySeconds = 36000.0,
                int cls = kNarrowInt) {
  MarkResult mark;
  mark.markNumber = 4;
  mark.utcDaySeconds = daySeconds;
  mark.gpsWeek = 1950;
  mark.gpsSeconds = 345600.5;
  mark.dated = true;
  mark.computed = true;
  mark.latitude = latitude;
  mark.longitude = longitude;
  mark.height = 52.25;
  mark.solutionClass = cls;
  mark.satellites = 9;
  mark.age = 1.25;
  mark.undulation = 2.25;
  return mark;
}

TEST(OutputForms, TimeRecordWithItsCrc) {
  EXPECT_EQ(FormatMarkTime(Mark(0, 0)),
            "#MARKTIMEA,COM2,0,0.0,FREEWHEELING,1950,345600.500,00000000,0,1;"
            "1950,345600.500000,0,0,-18,VALID*3EE1D250\r\n");
}

// An undated mark's time record says its time is not known, so no reader takes week 0 for
// 1980-01-06; Phototagger leaves that mark without a time.
TEST(OutputForms, AnUndatedMarksTimeRecordIsNotValid) {
  MarkResult undated;
  undated.markNumber = 2;
  const std::string record = FormatMarkTime(undated);
  EXPECT_EQ(record.substr(0, record.find('*')),
            "#MARKTIMEA,COM2,0,0.0,UNKNOWN,0,0.000,00000000,0,1;0,0.000000,0,0,-18,INVALID");
  // The CRC covers the text between '#' and '*', leaving out both signs.
  EXPECT_EQ(record.substr(record.find('*') + 1, 8),
            platform::Format("%08X", Crc32(record.substr(1, record.find('*') - 1))));
}

TEST(OutputForms, HemispheresAndClasses) {
  const MarkResult southWest = Mark(-22.5, -113.25, 36000.0, kNarrowInt);
  EXPECT_EQ(FormatResultLine(kFormatLlh, southWest),
            "4    ,100000.00, LAT = -22.500000000  LON = -113.250000000  H = 52.2500\r\n");
  // The altitude is the height less the undulation, 52.25 - 2.25 = 50.000, and the sign of a
  // coordinate moves into its letter: -22.5 degrees becomes 2230.0000000,S.
  const std::string gga = FormatResultLine(kFormatGga, southWest);
  EXPECT_EQ(gga.substr(0, gga.find('*')),
            "$GNGGA,100000.00,2230.0000000,S,11315.0000000,W,4,9,1.0,50.000,M,2.250,M,1.2,");
  EXPECT_TRUE(CheckNmeaChecksum(gga.substr(0, gga.size() - 2)));
  const std::string position = FormatMarkPos(southWest);
  EXPECT_NE(position.find(";SOL_COMPUTED,NARROW_INT,-22.50000000000,-113.25000000000,52.2500,"),
            std::string::npos);
  const struct {
    int cls;
    const char* name;
    char quality;
  } classes[] = {{kSingle, "SINGLE", '1'},
                 {kPsrDiff, "PSRDIFF", '2'},
                 {kNarrowFloat, "NARROW_FLOAT", '5'},
                 {kNarrowInt, "NARROW_INT", '4'}};
  for (const auto& c : classes) {
    const MarkResult mark = Mark(22.5, 113.25, 36000.0, c.cls);
    EXPECT_NE(FormatMarkPos(mark).find(std::string(",") + c.name + ","), std::string::npos)
        << c.name;
    EXPECT_NE(FormatResultLine(kFormatGga, mark).find(std::string(",E,") + c.quality + ",9,"),
              std::string::npos);
  }
}

// Seconds and minutes are rounded to their printed precision before they are split, so that
// no field reads 60.
TEST(OutputForms, RoundingCarriesInsteadOfPrintingSixty) {
  // 36059.996 s is 10:00:59.996, which rounds to 60.00 s and so carries to 10:01:00.00; 86399.999
  // wraps to midnight.
  const struct {
    double daySeconds;
    const char* time;
  } times[] = {{36059.996, "100100.00"},
               {86399.999, "000000.00"},
               {36059.994, "100059.99"},
               {0.004, "000000.00"}};
  for (const auto& t : times) {
    // The padded mark number and its comma take six characters, so the nine-character time starts
    // at index 6.
    EXPECT_EQ(FormatResultLine(kFormatLlh, Mark(1, 1, t.daySeconds)).substr(6, 9), t.time)
        << t.daySeconds;
  }
  // 0.99999999999 degree is 59.9999999994 minutes, which is 60.0000000 at seven decimals, so the
  // degrees go up to 23.
  const std::string gga = FormatResultLine(kFormatGga, Mark(22.99999999999, 113.999999999999));
  EXPECT_NE(gga.find(",2300.0000000,N,11400.0000000,E,"), std::string::npos) << gga;
}

TEST(OutputForms, TimeConversions) {
  // 5 - 18 is -13, which wraps to 86387; 86418.5 - 18 is 86400.5, which wraps to 0.5.
  EXPECT_DOUBLE_EQ(CMarkPositioner::GpsSecondsToUtcDaySeconds(5.0), 86387.0);
  EXPECT_DOUBLE_EQ(CMarkPositioner::GpsSecondsToUtcDaySeconds(86418.5), 0.5);
}

TEST(OutputForms, MarkWithoutPositionWritesNoDialogLine) {
  // The coordinates stay set, so computed alone decides that the line is empty.
  MarkResult mark = Mark(22.5, 113.25);
  mark.computed = false;
  for (int format : {kFormatLlh, kFormatGga, kFormatEcef}) {
    EXPECT_EQ(FormatResultLine(format, mark), "");
  }
}

}  // namespace
