#include "stationdesk/core/gnss/GpsTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace {

struct CalendarCase {
  int year, month, day, hour, minute;
  double seconds;
  int week;
  double secondsOfWeek;
  int dayOfYear;
};

// Published dates of GPS time (the origin, the week roll-overs of 1999 and 2019) and others
// computed apart from the module with a calendar library.
constexpr CalendarCase kCalendarCases[] = {
    {1981, 1, 1, 0, 0, 0.0, 51, 345600.0, 1},
    {1999, 8, 22, 0, 0, 0.0, 1024, 0.0, 234},
    {2019, 4, 7, 0, 0, 0.0, 2048, 0.0, 97},
    {2013, 3, 10, 12, 30, 15.0, 1731, 45015.0, 69},
    {2100, 2, 28, 23, 59, 59.0, 6269, 86399.0, 59},  // 2100 has no 29 February
    {2100, 3, 1, 0, 0, 0.0, 6269, 86400.0, 60},
    {2200, 12, 31, 23, 59, 59.0, 11530, 345599.0, 365},  // the last accepted year
};

TEST(GpsTime, CalendarBothWays) {
  for (const CalendarCase& c : kCalendarCases) {
    SCOPED_TRACE(c.year);
    const auto gps = CalendarToGps(c.year, c.month, c.day, c.hour, c.minute, c.seconds);
    ASSERT_TRUE(gps);
    EXPECT_EQ(gps->week, c.week);
    EXPECT_DOUBLE_EQ(gps->seconds, c.secondsOfWeek);
    EXPECT_EQ(DayOfYear(c.year, c.month, c.day), c.dayOfYear);
    const platform::CalendarTime back = GpsToCalendar(c.week, c.secondsOfWeek, 1000);
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
    EXPECT_EQ(back.hour, c.hour);
    EXPECT_EQ(back.minute, c.minute);
    EXPECT_DOUBLE_EQ(back.seconds, c.seconds);
  }
  const platform::CalendarTime origin = GpsToCalendar(0, 0.0, 100);
  EXPECT_EQ(origin.year * 10000 + origin.month * 100 + origin.day, 19800106);
}

TEST(GpsTime, YearLimitsAndRefusedDates) {
  const int refused[][3] = {{1980, 12, 31}, {2201, 1, 1}, {2017, 0, 1},
                            {2017, 13, 1},  {2017, 1, 0}, {2017, 1, 32}};
  for (const auto& date : refused) {
    EXPECT_FALSE(CalendarToGps(date[0], date[1], date[2], 0, 0, 0.0)) << date[0];
    EXPECT_EQ(DayOfYear(date[0], date[1], date[2]), 0) << date[0];
  }
  // A day past the month's end runs on, as the receivers' dates do.
  const auto runOn = CalendarToGps(2017, 2, 31, 0, 0, 0.0);
  const auto march = CalendarToGps(2017, 3, 3, 0, 0, 0.0);
  ASSERT_TRUE(runOn && march);
  EXPECT_EQ(runOn->week, march->week);
  EXPECT_EQ(runOn->seconds, march->seconds);
}

TEST(GpsTime, CalendarTimesAreThoseTheCalendarHas) {
  struct Case {
    int year, month, day, hour, minute;
    double seconds;
    bool calendar;
  };
  const Case cases[] = {
      {2024, 2, 29, 23, 59, 60.9999999, true},  // a leap day, a leap second
      {2023, 12, 31, 0, 0, 0.0, true},         {1981, 1, 1, 0, 0, 0.0, true},
      {2023, 2, 29, 12, 0, 0.0, false},        {2023, 2, 30, 12, 0, 0.0, false},
      {2023, 4, 31, 12, 0, 0.0, false},        {2023, 13, 1, 12, 0, 0.0, false},
      {2023, 1, 1, 24, 0, 0.0, false},         {2023, 1, 1, 25, 0, 0.0, false},
      {2023, 1, 1, -1, 0, 0.0, false},         {2023, 1, 1, 0, 60, 0.0, false},
      {2023, 1, 1, 0, 61, 0.0, false},         {2023, 1, 1, 0, 0, 61.0, false},
      {2023, 1, 1, 0, 0, 75.0, false},         {2023, 1, 1, 0, 0, -5.0, false},
      {2023, 1, 1, 0, 0, std::nan(""), false}, {1980, 12, 31, 0, 0, 0.0, false},
      {2201, 1, 1, 0, 0, 0.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCalendarTime(c.year, c.month, c.day, c.hour, c.minute, c.seconds), c.calendar)
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
        << c.seconds;
  }
}

TEST(GpsTime, RoundingNeverShowsSixtySeconds) {
  // 0.9999999 s before an hour, rounded to hundredths, is the whole hour.
  const platform::CalendarTime t = GpsToCalendar(1930, 3600.0 - 1e-7, 100);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.seconds, 0.0);
  // Negative seconds count back into the week before; garbage stays finite.
  const platform::CalendarTime before = GpsToCalendar(2048, -1.0, 1000);
  EXPECT_EQ(before.year * 10000 + before.month * 100 + before.day, 20190406);
  EXPECT_EQ(before.seconds, 59.0);
  const CalendarTicks garbage = GpsToCalendarTicks(1930, std::nan(""), 1000000000);
  EXPECT_EQ(garbage.year, 2017);
  EXPECT_EQ(GpsToCalendarTicks(1930, 1e300, 1000000000).hour, 1);
}

struct LeapCase {
  int year, month, leapSeconds;
  int week;  // GPS time of 00:00:00 UTC of the first of the month
  double secondsOfWeek;
};

// GPS-UTC from the published leap-second announcements; the GPS time of each step computed apart
// from the module.
constexpr LeapCase kLeapCases[] = {
    {1981, 7, 1, 77, 259201.0},   {1982, 7, 2, 129, 345602.0},   {1983, 7, 3, 181, 432003.0},
    {1985, 7, 4, 286, 86404.0},   {1988, 1, 5, 416, 432005.0},   {1990, 1, 6, 521, 86406.0},
    {1991, 1, 7, 573, 172807.0},  {1992, 7, 8, 651, 259208.0},   {1993, 7, 9, 703, 345609.0},
    {1994, 7, 10, 755, 432010.0}, {1996, 1, 11, 834, 86411.0},   {1997, 7, 12, 912, 172812.0},
    {1999, 1, 13, 990, 432013.0}, {2006, 1, 14, 1356, 14.0},     {2009, 1, 15, 1512, 345615.0},
    {2012, 7, 16, 1695, 16.0},    {2015, 7, 17, 1851, 259217.0}, {2017, 1, 18, 1930, 18.0},
};

TEST(GpsTime, LeapSecondsOfEveryStep) {
  for (const LeapCase& c : kLeapCases) {
    SCOPED_TRACE(c.year * 100 + c.month);
    EXPECT_EQ(LeapSecondsAtGps(c.week, c.secondsOfWeek), c.leapSeconds);
    EXPECT_EQ(LeapSecondsAtGps(c.week, c.secondsOfWeek + 1.0), c.leapSeconds);
    // The inserted second 23:59:60 and the second before it still have the old value.
    EXPECT_EQ(LeapSecondsAtGps(c.week, c.secondsOfWeek - 0.5), c.leapSeconds - 1);
    EXPECT_EQ(LeapSecondsAtGps(c.week, c.secondsOfWeek - 1.5), c.leapSeconds - 1);
  }
  EXPECT_EQ(LeapSecondsAtGps(0, 0.0), 0);
  EXPECT_EQ(LeapSecondsAtGps(1731, 45015.0), 16);  // a 2013 recording
  EXPECT_EQ(LeapSecondsAtGps(6269, 0.0), 18);      // beyond the table: the last value
  // Today's value is the table's last entry, and the table holds every step above.
  EXPECT_EQ(kLatestLeapSeconds, 18);
  EXPECT_EQ(std::size(kLeapSecondSteps), std::size(kLeapCases));
}

// GLONASS time (UTC + 3 h) by the leap second of the instant: across each step, and back.
TEST(GpsTime, GlonassTimeAcrossEveryStep) {
  for (const LeapCase& c : kLeapCases) {
    SCOPED_TRACE(c.year * 100 + c.month);
    const double step = c.week * kSecondsPerWeek + c.secondsOfWeek;  // 00:00:00 UTC on GPS time
    for (double offset : {-3600.0, -1.5, 0.0, 1.0, 3600.0}) {
      const double gps = step + offset;
      const int leap = offset < 0.0 ? c.leapSeconds - 1 : c.leapSeconds;
      const GpsWeekTime glo = GpsToGlonassTime(0, gps);
      EXPECT_DOUBLE_EQ(glo.week * kSecondsPerWeek + glo.seconds, gps - leap + 10800.0) << offset;
      EXPECT_GE(glo.seconds, 0.0);
      EXPECT_LT(glo.seconds, kSecondsPerWeek);
      const GpsWeekTime back = GlonassToGpsTime(glo.week, glo.seconds);
      EXPECT_DOUBLE_EQ(back.week * kSecondsPerWeek + back.seconds, gps) << offset;
    }
    // The inserted second 23:59:60 shows the same GLONASS time as the next one.
    const GpsWeekTime inserted = GpsToGlonassTime(c.week, c.secondsOfWeek - 0.5);
    const GpsWeekTime next = GpsToGlonassTime(c.week, c.secondsOfWeek + 0.5);
    EXPECT_DOUBLE_EQ(inserted.week * kSecondsPerWeek + inserted.seconds,
                     next.week * kSecondsPerWeek + next.seconds);
  }
  int week = 2300;
  EXPECT_DOUBLE_EQ(BdsToGpsSeconds(604790.0, &week), 4.0);
  EXPECT_EQ(week, 2301);
}

// Seconds of week land in [0, 604800) by one roll; the week counts it.
TEST(GpsTime, WeekWrap) {
  const struct {
    double seconds;
    double wrapped;
    int week;
  } cases[] = {
      {604799.999, 604799.999, 100},
      {604800.0, 0.0, 101},
      {-0.001, 604799.999, 99},
      {0.0, 0.0, 100},
      {-1e-20, 0.0, 100},
      {1209599.0, 604799.0, 101},
  };
  for (const auto& c : cases) {
    int week = 100;
    EXPECT_DOUBLE_EQ(WrapIntoWeek(c.seconds, &week), c.wrapped) << c.seconds;
    EXPECT_EQ(week, c.week) << c.seconds;
    EXPECT_DOUBLE_EQ(WrapIntoWeek(c.seconds), c.wrapped) << c.seconds;
  }
}

// A time of day near midnight is taken on the day nearer its reference, on either side.
TEST(GpsTime, HalfDayFold) {
  const struct {
    double time;
    double reference;
    double fold;
  } cases[] = {
      {86399.0, 1.0, -86400.0}, {1.0, 86399.0, 86400.0}, {43200.0, 0.0, 0.0},
      {43200.5, 0.0, -86400.0}, {0.0, 43200.0, 0.0},     {100.0, 40.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HalfDayFold(c.time, c.reference), c.fold) << c.time << " " << c.reference;
  }
  EXPECT_NEAR(DayTimeDifference(86399.6, 0.0), -0.4, 1e-9);
  EXPECT_NEAR(DayTimeDifference(0.0, 86399.6), 0.4, 1e-9);
}

// The callers' cases: a GLONASS day's time placed near "now" (RTCM 3 ephemeris and epochs), a
// frame on tb's day, a GGA anchor's time of day; a toe across a week's end (receiver-log
// Galileo), a stream's time next to its start week (RTCM 3).
TEST(GpsTime, TimesPlacedNearAReference) {
  EXPECT_EQ(OnDayOf(3 * 86400.0 + 500.0, 900.0), 3 * 86400.0 + 900.0);
  EXPECT_EQ(OnDayOf(86399.9, 0.0), 0.0);
  const struct {
    double reference, secondsOfDay, placed;
  } days[] = {
      {86400.0 + 100.0, 86000.0, 86000.0},              // late evening of the day before
      {86400.0 + 86000.0, 100.0, 2 * 86400.0 + 100.0},  // just after midnight
      {86400.0 + 43200.0, 0.0, 86400.0},                // half a day away stays on the day
      {500.0, 400.0, 400.0},
  };
  for (const auto& c : days)
    EXPECT_EQ(NearestOnDayOf(c.reference, c.secondsOfDay), c.placed) << c.reference;

  const struct {
    double time, reference;
    int fold;
  } weeks[] = {
      {604000.0, 100.0, -1}, {100.0, 604000.0, 1}, {302400.0, 0.0, 0},
      {302400.5, 0.0, -1},   {5000.0, 4000.0, 0},
  };
  for (const auto& c : weeks) EXPECT_EQ(HalfWeekFold(c.time, c.reference), c.fold) << c.time;
  EXPECT_EQ(WrapHalfWeek(604000.0 - 100.0), 604000.0 - 100.0 - kSecondsPerWeek);
  EXPECT_EQ(WrapHalfWeek(-302400.0), -302400.0);

  const double endOfWeek1929 = GpsWeekTime{1929, 604799.0}.SinceOrigin();
  EXPECT_EQ(NearestWeek(endOfWeek1929, 1.0), 1930);
  EXPECT_EQ(NearestWeek(endOfWeek1929, 604000.0), 1929);
  EXPECT_EQ(NearestWeek(GpsWeekTime{1930, 3.0}.SinceOrigin(), 604790.0), 1929);
}

TEST(GpsTime, WeekTimeArithmetic) {
  EXPECT_EQ(GpsWeekTime({2, 10.5}).SinceOrigin(), 2 * 604800.0 + 10.5);
  EXPECT_EQ(GpsWeekTime({2, 0.0}).WeekStartSinceOrigin(), 2 * 604800);
  // The weeks apart are counted before the seconds, so a fraction keeps its digits.
  EXPECT_EQ(GpsWeekTime({2300, 0.1234567}).SecondsAfter({2299, 604799.1234567}), 1.0);
  for (double seconds : {0.0, 604799.999}) EXPECT_TRUE(IsSecondsOfWeek(seconds)) << seconds;
  for (double seconds : {-0.001, 604800.0, std::nan(""), double{INFINITY}})
    EXPECT_FALSE(IsSecondsOfWeek(seconds)) << seconds;
}

// As GPS navigation messages give the last step: the week and day (1 = Sunday) at whose end
// it took effect.
TEST(GpsTime, LastLeapSecondEvent) {
  const auto now = LastLeapSecondEvent(2295, 0.0);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->leapSeconds, 18);
  EXPECT_EQ(now->week, 1929);
  EXPECT_EQ(now->day, 7);
  const auto in2013 = LastLeapSecondEvent(1731, 45015.0);
  ASSERT_TRUE(in2013);
  EXPECT_EQ(in2013->leapSeconds, 16);
  EXPECT_EQ(in2013->week, 1694);  // Saturday 30 June 2012
  EXPECT_EQ(in2013->day, 7);
  EXPECT_FALSE(LastLeapSecondEvent(77, 259200.0));
}

TEST(GpsTime, TenBitWeekNearestTheReference) {
  EXPECT_EQ(ResolveGpsWeek10(252, 2300), 2300);
  EXPECT_EQ(ResolveGpsWeek10(252, 2299), 2300);
  EXPECT_EQ(ResolveGpsWeek10(1023, 2049), 2047);
  EXPECT_EQ(ResolveGpsWeek10(1, 2047), 2049);
  EXPECT_EQ(ResolveGpsWeek10(737, 1761), 1761);
}

TEST(GpsTime, GlonassDay) {
  // N4 = 7 is 2020-2023; day 60 of its first (leap) year is 29 February.
  EXPECT_EQ(GlonassDayToWeekTime(7, 60, 3600.0)->SinceOrigin(),
            CalendarToGps(2020, 2, 29, 1, 0, 0)->SinceOrigin());
  // Day 367 is the first day of the second year.
  EXPECT_EQ(GlonassDayToWeekTime(7, 367, 0.0)->SinceOrigin(),
            CalendarToGps(2021, 1, 1, 0, 0, 0)->SinceOrigin());
  // A year after the last one taken dates nothing.
  EXPECT_TRUE(GlonassDayToWeekTime(27, 1, 0.0));
  EXPECT_FALSE(GlonassDayToWeekTime(27, 1, 0.0, 2099));
}

TEST(GpsTime, TimeOfDay) {
  EXPECT_DOUBLE_EQ(SecondsOfDay(-13.0), 86387.0);
  EXPECT_DOUBLE_EQ(SecondsOfDay(86400.5), 0.5);
  const TimeOfDay split = SplitTimeOfDay(36061.25);
  EXPECT_EQ(split.hours * 100 + split.minutes, 1001);
  EXPECT_DOUBLE_EQ(split.seconds, 1.25);
  // Rounded before the split: 59.996 s carries into the minute, the day's last into midnight.
  struct Case {
    double secondsOfDay;
    int hours, minutes;
    double seconds;
  };
  const Case cases[] = {{3659.996, 1, 1, 0.0}, {86399.996, 0, 0, 0.0}, {45296.784, 12, 34, 56.78}};
  for (const Case& c : cases) {
    const TimeOfDay t = RoundedTimeOfDay(c.secondsOfDay, 100);
    EXPECT_EQ(t.hours * 100 + t.minutes, c.hours * 100 + c.minutes) << c.secondsOfDay;
    EXPECT_DOUBLE_EQ(t.seconds, c.seconds) << c.secondsOfDay;
  }
  EXPECT_EQ(OnDayOfWeek(2, 3600.5), 2 * 86400.0 + 3600.5);
  EXPECT_EQ(NearestWeekOf(604700.0, 100.0), 604700.0 - 604800.0);
}

}  // namespace
