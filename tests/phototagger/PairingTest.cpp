/*
 * Checks the steps that bring pictures and event marks together, on short texts and without
 * running an outside program. The conversions between GPS time and calendar time come first, since
 * the mark times read from result.ppk depend on them. Then come the reader of the mark records,
 * the reader of a typed base position, the check that pictures and marks fit each other, and the
 * argument list for exiftool. Much of it concerns input that must be refused or left blank rather
 * than turned into a plausible wrong value.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "phototagger/BasePositionText.h"
#include "phototagger/GeotagPlan.h"
#include "phototagger/PpkResults.h"

namespace {

// The offset is added to the GPS seconds, so it is negative to get UTC, and the sum may leave the
// week at either end. 0.5 s with -18 falls into the day before week 2000 starts, and 604790 s with
// +18 gives 604808, which is 8 s into the following week. Rounding to milliseconds has to happen
// before the split into fields: 604799.9996 s becomes a full 604800.
TEST(MarkTime, GpsTimeToCalendarCases) {
  struct Case {
    uint16_t week;
    int offset;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {2000, -18, 0.5, "2018:05:05 23:59:42.500"},
      {2295, -18, 43218, "2023:12:31 12:00:00.000"},
      {2295, -18, 43227.25, "2023:12:31 12:00:09.250"},
      {2295, 0, 604799.9996, "2024:01:07 00:00:00.000"},  // never "60.000"
      {2295, 18, 604790, "2024:01:07 00:00:08.000"},      // into the next week
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatMarkTime(GpsTimeToCalendar(c.week, c.offset, c.seconds)), c.text) << c.seconds;
}

TEST(MarkTime, CalendarToGpsTimeRefusesImpossibleDates) {
  // The day comes first and the year and month last. From 6 January 1980 to 1 January 1981 there
  // are 361 days, which is 51 weeks and 4 days, and 4 times 86400 is 345600 s.
  const auto time = CalendarToGpsTime(1, 0, 0, 0, 1981, 1);
  ASSERT_TRUE(time);
  EXPECT_EQ(time->week, 51);
  EXPECT_EQ(time->seconds, 345600);
  EXPECT_FALSE(CalendarToGpsTime(1, 0, 0, 0, 1980, 6));
  EXPECT_FALSE(CalendarToGpsTime(1, 0, 0, 0, 2020, 13));
  EXPECT_FALSE(CalendarToGpsTime(32, 0, 0, 0, 2020, 1));
  // A picture's time that no calendar has is no time, never the next day's or month's.
  for (const char* impossible :
       {"2023:02:29 12:00:00", "2023:02:30 12:00:00", "2023:04:31 12:00:00", "2023:03:01 24:00:00",
        "2023:03:01 12:60:00", "2023:03:01 12:00:61"})
    EXPECT_FALSE(PictureTime(impossible)) << impossible;
  // 2024 is a leap year, so the day refused for 2023 above is a real one here.
  EXPECT_TRUE(PictureTime("2024:02:29 12:00:00"));
  // Past week 3550 the seconds no longer fit 32 bits.
  EXPECT_GT(*PictureTime("2049:01:01 00:00:00"), 2147483647LL);
}

// A position record and the time record after it make one mark, while the GGA sentence makes none.
// The second position record has its name in small letters and must still be counted, or the marks
// after it would move up by one and be matched with the wrong pictures.
TEST(PpkResults, MarksFromPositionAndTimeRecords) {
  std::istringstream file(
      "$GPGGA,100000.00,2230.0000,S,11315.0000,W,4,10,1.0,50.0,M,0.0,M,1.0,0000*00\r\n"
      "#MARKPOSA,COM2,0,0.0,FREEWHEELING,2000,0.500,00000000,0,1;SOL_COMPUTED,NARROW_INT,-22."
      "50833333333,"
      "-0.50000000000,-12.3450,0.0000,WGS84,0.1000,0.1000,0.2000,\"0000\",1.000,0,10,10,10,10,0,0,"
      "0,0*ABCDEF01\r\n"
      "#MARKTIMEA,COM2,0,0.0,FREEWHEELING,2000,0.500,00000000,0,1;2000,0.500000,0,0,-18,VALID*"
      "3EE1D250\r\n"
      "#markposa,COM2,0,0.0,FREEWHEELING,2000,1.500,00000000,0,1;INSUFFICIENT_OBS,NONE,0.0,0.0,0.0,"
      "0.0,WGS84,"
      "0.0,0.0,0.0,\"0000\",0.0,0,0,0,0,0,0,0,0,0*00000000\r\n"
      "#MARKTIMEA,COM2,0,0.0,FREEWHEELING,2000,1.500,00000000,0,1;2000,1.500000,0,0,-18,VALID*"
      "00000000\r\n"
      "#MARKPOSA,COM2,0,0.0,FREEWHEELING,2000,2.5,00000000,0,1;SOL_COMPUTED,PSRDIFF,22.5,113.25,50."
      "1,0,WGS84*0\r\n"
      "#MARKTIMEA,COM2,0,0.0,FREEWHEELING,2000,2.5,00000000,0,1;2000,2.5,0,0,-18,VALID*0\r\n");
  const auto rows = ReadPpkResults(file);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].utcTime, "2018:05:05 23:59:42.500");
  // 0.50833333333 degrees is 30.5 minutes, so 30 minutes and 30 seconds. The sign moves into the
  // letter, while the plain latitude and the altitude keep the text of the record digit for digit.
  EXPECT_EQ(rows[0].latitudeText, "S22 30 30.000000");
  EXPECT_EQ(rows[0].longitudeText, "W0 30 0.000000");  // within a degree of zero: still west
  EXPECT_EQ(rows[0].altitude, "-12.3450");
  EXPECT_EQ(rows[0].latitude, "-22.50833333333");
  EXPECT_EQ(rows[0].posType, "FIX");
  EXPECT_TRUE(rows[0].hasPosition);
  EXPECT_FALSE(rows[1].hasPosition);  // keeps its place, gets no position
  EXPECT_EQ(rows[1].utcTime, "2018:05:05 23:59:43.500");
  EXPECT_EQ(rows[1].latitudeText, "");
  // NARROW_INT is shown as FIX, but this type passes through under its own name.
  EXPECT_EQ(rows[2].posType, "PSRDIFF");
  EXPECT_EQ(rows[2].latitudeText, "N22 30 0.000000");
}

// Epochfit writes the time record of a mark without a date as not valid: the mark keeps its
// place and position without a time, and is not taken for 1980-01-06.
TEST(PpkResults, ATimeRecordThatIsNotValidGivesNoTime) {
  std::istringstream file(
      "#MARKPOSA,COM2,0;SOL_COMPUTED,NARROW_INT,22.5,113.25,1.0,0*0\r\n"
      "#MARKTIMEA,COM2,0,0.0,UNKNOWN,0,0.000,00000000,0,1;0,0.000000,0,0,-18,INVALID*0\r\n"
      "#MARKPOSA,COM2,0;SOL_COMPUTED,NARROW_INT,22.5,113.25,1.0,0*0\r\n"
      "#MARKTIMEA,COM2,0;2000,0.5,0,0,-18,VALID*0\r\n");
  const auto rows = ReadPpkResults(file);
  // The good pair after the invalid one shows that a mark without a time does not disturb the
  // next.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].hasPosition);
  EXPECT_EQ(rows[0].utcTime, "");
  EXPECT_EQ(rows[1].utcTime, "2018:05:05 23:59:42.500");
}

// Every number of a record is checked: a position that is no place on the earth leaves its mark
// without a position (it once overflowed the degrees), a time with a week, seconds or offset that
// is no number in its range leaves it without a time; the marks keep their places.
TEST(PpkResults, RecordsWithNumbersOutOfRangeKeepTheirMarksWithoutThem) {
  // The first three pairs have a bad position and a bad time, the next two only a bad height, and
  // the last lies exactly on the limits of -90 and 180, which are allowed. The bad times each
  // break a different field: the week is too large for 64 bits, the seconds are 1e300 and the
  // offset is too large for 32 bits.
  std::istringstream file(
      "#MARKPOSA,COM2,0;SOL_COMPUTED,NARROW_INT,5000000000,0.5,1.0,0*0\r\n"
      "#MARKTIMEA,COM2,0;99999999999999999999,0.5,0,0,-18,VALID*0\r\n"
      "#MARKPOSA,COM2,0;SOL_COMPUTED,NARROW_INT,22.5,-180.5,1.0,0*0\r\n"
      "#MARKTIMEA,COM2,0;2000,1e300,0,0,-18,VALID*0\r\n"
      "#MARKPOSA,COM2,0;SOL_COMPUTED,NARROW_INT,nan,0.5,1.0,0*0\r\n"
      "#MARKTIMEA,COM2,0;2000,0.5,0,0,99999999999,VALID*0\r\n"
      "#MARKPOSA,COM2,0;SOL_COMPUTED,NARROW_INT,22.5,113.25,abc,0*0\r\n"
      "#MARKTIMEA,COM2,0;2000,0.5,0,0,-18,VALID*0\r\n"
      "#MARKPOSA,COM2,0;SOL_COMPUTED,NARROW_INT,22.5,113.25,50 m,0*0\r\n"
      "#MARKTIMEA,COM2,0;2000,0.5,0,0,-18,VALID*0\r\n"
      "#MARKPOSA,COM2,0;SOL_COMPUTED,NARROW_INT,-90,180,1.0,0*0\r\n"
      "#MARKTIMEA,COM2,0;2000,0.5,0,0,-18,VALID*0\r\n");
  auto rows = ReadPpkResults(file);
  // Must stop the test on failure, since the fixed indices and the erase below rely on six rows.
  ASSERT_EQ(rows.size(), 6u);
  // A height that is no number would be tagged as 0 plus the offset.
  for (int i = 3; i < 5; ++i) {
    EXPECT_FALSE(rows[i].hasPosition) << i;
    EXPECT_EQ(rows[i].utcTime, "2018:05:05 23:59:42.500") << i;
  }
  // With the two height cases taken out, rows 0 to 2 are the ones without position and time, and
  // the pair on the limits moves from index 5 to index 3.
  rows.erase(rows.begin() + 3, rows.begin() + 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(rows[i].hasPosition) << i;
    EXPECT_EQ(rows[i].utcTime, "") << i;
  }
  EXPECT_TRUE(rows[3].hasPosition);
  EXPECT_EQ(rows[3].latitudeText, "S90 0 0.000000");
  EXPECT_EQ(rows[3].utcTime, "2018:05:05 23:59:42.500");
}

TEST(BasePositionText, AnglesInTheThreeForms) {
  struct Case {
    const char* text;
    AngleForm form;
    double degrees;
  };
  // In the second form the last two digits before the point belong to the minutes: -2230.5 is 22
  // degrees and 30.5 minutes, and -30.5 is 0 degrees and 30.5 minutes. In the third, 7 minutes and
  // 30 seconds give 7/60 + 30/3600 = 0.125. Where the degrees are 0, the minus must come from the
  // text, because a whole number 0 has no sign to carry it.
  const Case cases[] = {
      {" 22.5 ", AngleForm::Degrees, 22.5},
      {"-2230.5", AngleForm::DegreesMinutes, -22.508333333333},
      {"-30.5", AngleForm::DegreesMinutes, -0.508333333333},
      {"-22,30,30", AngleForm::DegreesMinutesSeconds, -22.508333333333},
      {"-0,7,30", AngleForm::DegreesMinutesSeconds, -0.125},
      {" -0,0,36", AngleForm::DegreesMinutesSeconds, -0.01},
      {"0,7,30", AngleForm::DegreesMinutesSeconds, 0.125},
  };
  for (const Case& c : cases) {
    const auto value = ParseAngle(c.text, c.form);
    ASSERT_TRUE(value) << c.text;
    EXPECT_NEAR(*value, c.degrees, 1e-9) << c.text;
  }
  EXPECT_FALSE(ParseAngle("22,30", AngleForm::DegreesMinutesSeconds));
}

// A typed base position is taken only when each field is one value of its form in its range;
// otherwise the refusal names the field, and nothing reaches the engine as 0, inf or nan.
TEST(BasePositionText, TypedPositionsAreCheckedFieldByField) {
  struct Case {
    AngleForm form;
    const char* latitude;
    const char* longitude;
    const char* height;
    const char* problem;  // nullptr: taken
  };
  const AngleForm deg = AngleForm::Degrees, dmm = AngleForm::DegreesMinutes,
                  dms = AngleForm::DegreesMinutesSeconds;
  // Form and range are told apart: 2275.0 means 75 minutes and breaks the form, while 9100 is a
  // well-formed 91 degrees and breaks the range. 1e400 does not fit a double and is refused as no
  // number, not as out of range. A field holding only a space counts as empty.
  const Case cases[] = {
      {deg, "-90", "180", "-12.5", nullptr},
      {dms, "22,30,30.5", "-113,15,0", "50", nullptr},
      {deg, "abc", "113", "50", "The lat value must be a number"},
      {deg, "22.5", "113", "abc", "The height value must be a number"},
      {deg, "95", "113", "50", "The lat value must lie from -90 to 90"},
      {deg, "22.5", "200", "50", "The lon value must lie from -180 to 180"},
      {deg, "1e400", "113", "50", "The lat value must be a number"},
      {deg, "nan", "113", "50", "The lat value must be a number"},
      {deg, "22.5", "113", "inf", "The height value must be a number"},
      {deg, "22.5", "113", "1e400", "The height value must be a number"},
      {deg, "22.5x", "113", "50", "The lat value must be a number"},
      {dmm, "2275.0", "11315", "50", "The lat value must be DDMM.mm with minutes below 60"},
      {dmm, "9100", "11315", "50", "The lat value must lie from -90 to 90"},
      {dms, "22,30,60", "113,15,0", "50", "The lat value must be XXX,XX,XX"},
      {dms, "22,30,30", "113,15", "50", "The lon value must be XXX,XX,XX"},
      {deg, "22.5", " ", "50", "Please input the lat/lon/height value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.latitude) + " / " + c.longitude + " / " + c.height);
    std::string problem;
    const auto position =
        ReadTypedBasePosition({true, c.form, c.latitude, c.longitude, c.height}, problem);
    if (!c.problem) {
      ASSERT_TRUE(position) << problem;
      continue;
    }
    EXPECT_FALSE(position);
    EXPECT_EQ(problem, c.problem);
  }
  std::string problem;
  // Checks the values and not just the acceptance: the minus of "-0" must survive, and the spaces
  // around the height are ignored.
  const auto taken = ReadTypedBasePosition({true, dms, "22,30,30.5", "-0,7,30", " 50 "}, problem);
  ASSERT_TRUE(taken);
  EXPECT_NEAR(taken->latitude, 22.5 + 30.5 / 3600, 1e-12);
  EXPECT_NEAR(taken->longitude, -0.125, 1e-12);
  EXPECT_EQ(taken->height, 50);
}

// Only the name and the time are filled in. Pictures made this way count as ticked, as the
// tickedPictures check below shows.
PictureItem Picture(const std::string& name, const std::string& time) {
  return {name, "", "", time, ""};
}
MarkRow Mark(const std::string& time) {
  MarkRow row;
  row.utcTime = time;
  return row;
}

TEST(GeotagPlan, IntervalsThatDifferByMoreThanTwoSecondsAreListed) {
  const std::vector<PictureItem> pictures = {Picture("first", "2019:05:06 10:00:00"),
                                             Picture("second", "2019:05:06 10:00:05"),
                                             Picture("third", "2019:05:06 10:00:09")};
  const std::vector<MarkRow> marks = {Mark("2019:05:06 02:00:00.000"),
                                      Mark("2019:05:06 02:00:04.000"),
                                      Mark("2019:05:06 02:00:10.500")};
  // The pictures are 5 s and 4 s apart, the marks 4 s and 6.5 s. The first pair of intervals
  // differs by 1 s and passes, the second by 2.5 s and is listed. The camera clock runs 8 hours
  // ahead of the marks, which does not matter because only intervals are compared.
  const GeotagCheck check = CheckGeotag(pictures, marks);
  EXPECT_EQ(check.result, -2);
  EXPECT_EQ(check.tickedPictures, 3);
  ASSERT_EQ(check.warnings.size(), 1u);
  EXPECT_EQ(check.warnings[0].label, "second--third");
  EXPECT_EQ(check.warnings[0].pictureInterval, 4);
  EXPECT_FLOAT_EQ(check.warnings[0].markInterval, 6.5f);

  // Exactly 2 s passes; an unknown time skips its intervals instead of counting from zero.
  const GeotagCheck edge = CheckGeotag(
      {Picture("a", "2019:05:06 10:00:00"), Picture("b", "2019:05:06 10:00:05"), Picture("c", "")},
      {Mark("2019:05:06 02:00:00.000"), Mark("2019:05:06 02:00:07.000"),
       Mark("2019:05:06 02:00:08.000")});
  // The pictures a and b are 5 s apart and their marks 7 s, which is the limit itself.
  EXPECT_EQ(edge.result, 0);

  // Different counts give -1, as distinct from the -2 for intervals, since pairing by position
  // makes no sense then.
  const GeotagCheck mismatch = CheckGeotag({Picture("a", "")}, {});
  EXPECT_EQ(mismatch.result, -1);
  EXPECT_EQ(mismatch.message,
            "Picture quantity does not match with Event Mark quantity. (Selected Picture:1, "
            "Selected Event Mark:0).");
}

TEST(GeotagPlan, TagCommandCarriesTheAltitudeSignAsItsReference) {
  MarkRow mark;
  mark.latitudeText = "S22 30 30.000000";
  mark.longitudeText = "W0 30 0.000000";
  mark.utcTime = "2019:05:06 02:00:00.000";
  const GeotagPair pair{"p.jpg", mark};
  // An offset that is not zero gives a computed height with three decimals, 51.6234 becoming
  // 51.623. With an offset of zero the text is passed on unchanged, so its fourth decimal is kept.
  EXPECT_EQ(TaggedHeightText("50.1234", 1.5), "51.623");
  EXPECT_EQ(TaggedHeightText("50.1234", 0), "50.1234");
  const auto below =
      BuildTagArguments("/usr/bin/exiftool", pair, "-12.3450", "/w/geotag/p.jpg", true);
  // The whole list is compared, order included. Clearing the GPS group comes before the new tags,
  // so nothing of an earlier position remains beside them. The height is written without its sign
  // and the reference 1 says it is below sea level; the # makes exiftool take that 1 as the raw
  // value. Each argument is a string of its own, so the spaces in the angles need no quoting.
  EXPECT_EQ(
      below,
      (std::vector<std::string>{
          "/usr/bin/exiftool", "-c", "%d %d %f", "-GPS:all=", "-EXIF:GPSLatitudeRef=South",
          "-EXIF:GPSLongitudeRef=West", "-EXIF:GPSLatitude=22 30 30.000000",
          "-EXIF:GPSLongitude=0 30 0.000000", "-EXIF:GPSAltitude=12.3450",
          "-EXIF:GPSAltitudeRef#=1", "-EXIF:GPSDateStamp=2019:05:06",
          "-EXIF:GPSTimeStamp=02:00:00.000", "-DateTimeOriginal=2019:05:06 02:00:00.000",
          "-EXIF:OffsetTimeOriginal=+00:00", "-EXIF:SubSecTimeOriginal=000", "/w/geotag/p.jpg"}));
  // Without a readable mark time no stamp is written; the old fix's is gone all the same.
  GeotagPair untimed = pair;
  untimed.mark.utcTime = "";
  // A height without a minus gets the reference 0 and keeps its text.
  const auto above = BuildTagArguments("t", untimed, "7.5", "/c.jpg", false);
  EXPECT_EQ(above, (std::vector<std::string>{
                       "t", "-c", "%d %d %f", "-GPS:all=", "-EXIF:GPSLatitudeRef=South",
                       "-EXIF:GPSLongitudeRef=West", "-EXIF:GPSLatitude=22 30 30.000000",
                       "-EXIF:GPSLongitude=0 30 0.000000", "-EXIF:GPSAltitude=7.5",
                       "-EXIF:GPSAltitudeRef#=0", "/c.jpg"}));
}

}  // namespace
