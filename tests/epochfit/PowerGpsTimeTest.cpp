/*
 * Checks the GPS time class as a value made of a week number and seconds of week. Calendar dates,
 * Windows time structures and UTC times are turned into that pair and back, and arithmetic,
 * comparison and copying are tried on it. The edge cases matter most: refused dates, shifts over a
 * week boundary, and rounding that carries into the next day. Leap seconds enter only where a call
 * is given them, so the plain conversions keep calendar and week time on one scale.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "epochfit/CPowerGpsTime.h"

namespace {

// A calendar time and the week and seconds it must give. Weeks begin on Sunday at midnight, so
// 2017-01-01, a Sunday, gives week 1930 and 0 s.
struct CalendarCase {
  int year, month, day, hour, minute;
  double seconds;
  int week;
  double weekSeconds;
};

// Expected values computed apart from the class (calendar arithmetic from 1980-01-06).
const CalendarCase kCalendarCases[] = {
    {1981, 1, 1, 0, 0, 0.0, 51, 345600.0},
    {2017, 1, 1, 0, 0, 0.0, 1930, 0.0},
    {2017, 6, 12, 3, 15, 22.1234567, 1953, 98122.1234567},
    {2018, 6, 22, 6, 17, 30.0, 2006, 454650.0},
    {2024, 2, 29, 23, 59, 59.0, 2303, 431999.0},
    {2200, 12, 31, 12, 0, 0.0, 11530, 302400.0},
};

TEST(PowerGpsTime, CalendarToGpsTimeAndBack) {
  for (const CalendarCase& c : kCalendarCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    CPowerGpsTime time;
    ASSERT_EQ(time.InitgGpsTime(c.year, c.month, c.day, c.hour, c.minute, c.seconds), 1);
    EXPECT_EQ(time.GetWeek(), c.week);
    EXPECT_NEAR(time.GetWeekSecond(), c.weekSeconds, 1e-9);

    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double seconds = 0.0;
    time.GetSYSTEMTIME(year, month, day, hour, minute, seconds);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
    EXPECT_NEAR(seconds, c.seconds, 1e-9);

    short shortYear = 0, shortMonth = 0, shortDay = 0, shortHour = 0, shortMinute = 0;
    time.GetSYSTEMTIME(shortYear, shortMonth, shortDay, shortHour, shortMinute, seconds);
    EXPECT_EQ(shortYear, c.year);
    EXPECT_EQ(shortDay, c.day);
    EXPECT_EQ(shortMinute, c.minute);
  }
}

TEST(PowerGpsTime, RefusedDatesLeaveTheValue) {
  // Years up to 1980 and after 2200 are refused, and so are months outside 1 to 12 and days
  // outside 1 to 31.
  const int refused[][3] = {{1980, 12, 31}, {2201, 1, 1}, {23619095, 1, 1}, {2017, 0, 1},
                            {2017, 13, 1},  {2017, 1, 0}, {2017, 1, 32}};
  for (const auto& date : refused) {
    CPowerGpsTime time;
    // A known value is set first, so that a refused call that still wrote something would be
    // noticed.
    time.InitgGpsTime(1000, 5.0);
    EXPECT_EQ(time.InitgGpsTime(date[0], date[1], date[2], 0, 0, 0.0), 0) << date[0];
    EXPECT_EQ(time.GetWeek(), 1000);
    EXPECT_EQ(time.GetWeekSecond(), 5.0);
    EXPECT_EQ(time.GetDayOfYear(date[0], date[1], date[2]), 0);
  }
}

TEST(PowerGpsTime, DayThirtyOneRunsIntoTheNextMonth) {
  CPowerGpsTime time;
  // The day is checked against 31 and not against the month's length. February 2017 has 28 days,
  // so day 31 is three days past its end, 3 March.
  ASSERT_EQ(time.InitgGpsTime(2017, 2, 31, 0, 0, 0.0), 1);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double seconds = 0.0;
  time.GetSYSTEMTIME(year, month, day, hour, minute, seconds);
  EXPECT_EQ(month, 3);
  EXPECT_EQ(day, 3);
  // 31 + 28 + 1 = 60, and one more in the leap year 2016. 2000 is a leap year and 2100 is not, by
  // the century rule.
  EXPECT_EQ(time.GetDayOfYear(2017, 3, 1), 60);
  EXPECT_EQ(time.GetDayOfYear(2016, 3, 1), 61);
  EXPECT_EQ(time.GetDayOfYear(2000, 12, 31), 366);
  EXPECT_EQ(time.GetDayOfYear(2100, 12, 31), 365);
}

TEST(PowerGpsTime, ShiftsRollOnceAndCompare) {
  CPowerGpsTime start;
  start.InitgGpsTime(10, 0.0);
  const struct {
    // A shift moves the week by one at most: adding two weeks to week 10 gives week 11 with 604800
    // s left over, not week 12.
    double shift;
    int week;
    double seconds;
  } cases[] = {
      {604800.0, 11, 0.0}, {-1.0, 9, 604799.0}, {2 * 604800.0, 11, 604800.0}, {0.5, 10, 0.5}};
  for (const auto& c : cases) {
    const CPowerGpsTime shifted = start + c.shift;
    EXPECT_EQ(shifted.GetWeek(), c.week) << c.shift;
    EXPECT_DOUBLE_EQ(shifted.GetWeekSecond(), c.seconds) << c.shift;
  }
  EXPECT_EQ((start - 1.0).GetWeek(), 9);

  CPowerGpsTime a;
  CPowerGpsTime b;
  a.InitgGpsTime(5, 100.00000005);
  b.InitgGpsTime(5, 100.0);
  // Equality allows a small difference, here 5e-8 s, but the order does not, so a is both equal to
  // b and greater than it.
  EXPECT_EQ(a == b, 1);
  EXPECT_EQ(a > b, 1);
  EXPECT_EQ(b > a, 0);
  EXPECT_EQ(b >= b, 1);
  CPowerGpsTime c;
  CPowerGpsTime d;
  // Week 5 with 604800 s and week 6 with 0 s are the same instant. Their difference is 0, yet they
  // compare as unequal and the later week as greater, so compare only values whose seconds are
  // within the week.
  c.InitgGpsTime(5, 604800.0);
  d.InitgGpsTime(6, 0.0);
  EXPECT_EQ(c - d, 0.0);
  EXPECT_EQ(c == d, 0);
  EXPECT_EQ(d > c, 1);
  EXPECT_DOUBLE_EQ(d - a, 604800.0 - 100.00000005);
}

TEST(PowerGpsTime, WholeHoursNeverComeOutAsTheHourBefore) {
  // Failures are counted and checked once, so a systematic rounding error gives one message
  // instead of thousands.
  int failures = 0;
  for (int week = 1900; week < 2300; week += 7) {
    for (int hour = 0; hour < 168; ++hour) {
      CPowerGpsTime time;
      time.InitgGpsTime(week, hour * 3600.0);
      int y = 0, mo = 0, d = 0, h = 0, mi = 0;
      double s = 0.0;
      time.GetSYSTEMTIME(y, mo, d, h, mi, s);
      if (h != hour % 24 || mi != 0 || s != 0.0) {
        ++failures;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(PowerGpsTime, MillisecondsRoundUpThroughTheFileTime) {
  CPowerGpsTime time;
  SYSTEMTIME st;
  // 59.0006 s lies 0.6 ms past the second and rounds up to 1 ms; 59.0004 s below rounds down to 0.
  time.InitgGpsTime(1930, 59.0006);
  ASSERT_EQ(time.GetSYSTEMTIME(st), 1);
  EXPECT_EQ(st.wSecond, 59);
  EXPECT_EQ(st.wMilliseconds, 1);
  EXPECT_EQ(st.wDayOfWeek, 0);  // 2017-01-01 was a Sunday, filled by the round trip

  time.InitgGpsTime(1930, 59.0004);
  st = SYSTEMTIME{};
  // The true weekday is 0, so a 6 that survives shows that the field is not written when nothing
  // is rounded up.
  st.wDayOfWeek = 6;
  time.GetSYSTEMTIME(st);
  EXPECT_EQ(st.wMilliseconds, 0);
  EXPECT_EQ(st.wDayOfWeek, 6);  // left as it was

  // 23:59:59.9996 carries into the next day.
  time.InitgGpsTime(1930, 86399.9996);
  time.GetSYSTEMTIME(st);
  EXPECT_EQ(st.wDay, 2);
  EXPECT_EQ(st.wHour, 0);
  EXPECT_EQ(st.wMinute, 0);
  EXPECT_EQ(st.wSecond, 0);
  EXPECT_EQ(st.wMilliseconds, 0);
}

TEST(PowerGpsTime, FileTimesWithAndWithoutLeapSeconds) {
  CPowerGpsTime time;
  time.InitgGpsTime(2017, 1, 1, 0, 0, 18.0);
  FILETIME fileTime;
  ASSERT_EQ(time.GetFILETIMEInUTC(fileTime, 18.0), 1);
  // FILETIME holds its 64-bit count in two 32-bit halves, which must be joined before they can be
  // compared or subtracted.
  const uint64_t ticks =
      (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
  EXPECT_EQ(ticks, 131277024000000000ULL);  // 2017-01-01 00:00:00 in 100-ns units from 1601
  ASSERT_EQ(time.GetFILETIME(fileTime), 1);
  const uint64_t gpsTicks =
      (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
  // Without the leap seconds the result is 18 s later, or 18 * 10,000,000 ticks of 100 ns.
  EXPECT_EQ(gpsTicks - ticks, 180000000ULL);

  SYSTEMTIME st;
  time.GetSYSTEMTIMEInUTC(st, 18.0);
  EXPECT_EQ(st.wYear, 2017);
  EXPECT_EQ(st.wSecond, 0);

  CPowerGpsTime back;
  back.InitgGpsTime(st, 18.5);
  EXPECT_EQ(back.GetWeek(), 1930);
  EXPECT_DOUBLE_EQ(back.GetWeekSecond(), 18.5);
  back.InitUTCTime(2017, 1, 1, 0, 0, 0.0, 18.0);
  EXPECT_EQ(back == time, 1);
  // 604790 + 18 = 604808 s passes the end of the week, leaving 8 s in week 1931.
  back.InitUTCTime(1930, 604790.0, 18.0);
  EXPECT_EQ(back.GetWeek(), 1931);
  EXPECT_DOUBLE_EQ(back.GetWeekSecond(), 8.0);
  // A refused date leaves the temporary at week 0.
  back.InitUTCTime(1980, 1, 1, 0, 0, 0.0, 5.0);
  EXPECT_EQ(back.GetWeek(), 0);
  EXPECT_DOUBLE_EQ(back.GetWeekSecond(), 5.0);
}

TEST(PowerGpsTime, CopiesKeepBothFields) {
  CPowerGpsTime a;
  a.InitgGpsTime(2000, 12.5);
  const CPowerGpsTime b(a);
  CPowerGpsTime c;
  c = b;
  CPowerGpsTime& self = c;
  // Assigns the object to itself, after which both fields must still hold their values.
  c = self;
  int week = 0;
  double seconds = 0.0;
  c.GetGpsWeekAndSecond(week, seconds);
  EXPECT_EQ(week, 2000);
  EXPECT_EQ(seconds, 12.5);
}

}  // namespace
