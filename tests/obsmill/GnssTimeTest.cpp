#include "obsmill/GnssTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Obsmill's time conversions take the library's GPS-UTC of the instant itself, whatever the
// value the receivers' messages carried.
TEST(GnssTime, LeapSeconds) {
  EXPECT_EQ(LeapSecondsAtGps(1851, 259216.5), 16);  // 2015-06-30 23:59:60 UTC
  EXPECT_EQ(LeapSecondsAtGps(1851, 259217), 17);
  EXPECT_EQ(LeapSecondsAtGps(2000, 1000), 18);
  EXPECT_EQ(LeapSecondsAtGps(1000, 1000), 13);
  EXPECT_EQ(LeapSecondsAtGps(1512, 345600), 14);
}

TEST(GnssTime, CalendarToWeek) {
  int week = 0;
  double seconds = 0;
  EXPECT_FALSE(CalendarToGpsWeek(31, 0, 0, 0, 1980, 12, week, seconds));
  ASSERT_TRUE(CalendarToGpsWeek(1, 0, 0, 0, 2024, 1, week, seconds));
  EXPECT_EQ(week, 2295);
  EXPECT_EQ(seconds, 86400.0);
}

// Every day from 1981 to 2100 goes to its week and back through the other direction's own
// arithmetic; years past 2100, however large, are refused at once (no loop over the years).
TEST(GnssTime, CalendarToWeekAgreesWithWeekToCalendarOnEveryDayAndRefusesLaterYears) {
  int week = 0;
  double seconds = 0;
  for (int day = 361; day < 44190; ++day) {
    const CalendarTime date =
        GpsWeekToCalendar(day / 7, (day % 7) * 86400.0 + 3723.5, CalendarRounding::kExact);
    ASSERT_TRUE(CalendarToGpsWeek(date.day, date.hour, date.minute, date.seconds, date.year,
                                  date.month, week, seconds))
        << date.year << '-' << date.month << '-' << date.day;
    ASSERT_EQ(week * 7 + static_cast<int>(seconds / 86400.0), day);
    ASSERT_EQ(std::fmod(seconds, 86400.0), 3723.5);
  }
  EXPECT_EQ(GpsWeekToCalendar(44189 / 7, (44189 % 7) * 86400.0, CalendarRounding::kExact).year,
            2100);
  EXPECT_FALSE(CalendarToGpsWeek(1, 0, 0, 0, 2101, 1, week, seconds));
  EXPECT_FALSE(CalendarToGpsWeek(1, 0, 0, 0, std::numeric_limits<int>::max(), 1, week, seconds));
  // A GLONASS four-year interval past 2100 dates nothing.
  EXPECT_FALSE(GlonassDayToWeekTime(31, 1, 0.0, kLastObsmillYear));
}

TEST(GnssTime, WeekToCalendarCarriesIntoTheMinute) {
  const CalendarTime normal = GpsWeekToCalendar(2295, 86400.004, CalendarRounding::kHundredths);
  EXPECT_EQ(normal.hour, 0);
  EXPECT_EQ(normal.seconds, 0.0);
  const CalendarTime exact = GpsWeekToCalendar(2295, 86400.004, CalendarRounding::kExact);
  EXPECT_NEAR(exact.seconds, 0.004, 1e-9);
  EXPECT_EQ(exact.day, 1);
  // 59.996 s: rounds up into the next minute, hour and day, never "60.00".
  const CalendarTime carry =
      GpsWeekToCalendar(2295, 86400.0 * 2 - 0.004, CalendarRounding::kHundredths);
  EXPECT_EQ(carry.day, 2);
  EXPECT_EQ(carry.hour, 0);
  EXPECT_EQ(carry.minute, 0);
  EXPECT_EQ(carry.seconds, 0.0);
  const CalendarTime sub =
      GpsWeekToCalendar(2295, 86400.0 * 2 - 0.00000004, CalendarRounding::kExact);
  EXPECT_EQ(sub.minute, 0);
  EXPECT_EQ(sub.seconds, 0.0);
  const CalendarTime event =
      GpsWeekToCalendar(2295, 86400.0 + 43200.1234567, CalendarRounding::kExact);
  EXPECT_EQ(event.hour, 12);
  EXPECT_NEAR(event.seconds, 0.1234567, 1e-9);
  // The GPS origin and a leap day.
  const CalendarTime origin = GpsWeekToCalendar(0, 0, CalendarRounding::kExact);
  EXPECT_EQ(origin.year * 10000 + origin.month * 100 + origin.day, 19800106);
  int week = 0;
  double sow = 0;
  ASSERT_TRUE(CalendarToGpsWeek(29, 13, 5, 7.5, 2024, 2, week, sow));
  const CalendarTime back = GpsWeekToCalendar(week, sow, CalendarRounding::kExact);
  EXPECT_EQ(back.year * 10000 + back.month * 100 + back.day, 20240229);
  EXPECT_EQ(back.hour * 3600 + back.minute * 60 + back.seconds, 13 * 3600 + 5 * 60 + 7.5);
}

TEST(GnssTime, GlonassTimeRoundTrip) {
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
    const double glo = GpsTimeToGloTime(&week, c.gps, 18);
    EXPECT_EQ(week, c.gloWeek) << c.week;
    EXPECT_DOUBLE_EQ(glo, c.glo) << c.week;
    EXPECT_DOUBLE_EQ(GloTimeToGpsTime(&week, glo, 18), c.gps) << c.week;
    EXPECT_EQ(week, c.week);
  }
  // The data's week not known yet: the carried value.
  EXPECT_DOUBLE_EQ(GpsTimeToGloTime(nullptr, 1000.0, 17), 1000.0 - 17 + 10800);
}

}  // namespace
