#pragma once
// GPS time as every program of the suite counts it: a week from the GPS origin 1980-01-06 (no
// roll-over) and seconds into it; the calendar and day of year; GPS-UTC leap seconds by date.

#include <cstdint>
#include <iterator>
#include <optional>

#include "platform/CalendarTime.h"

inline constexpr int64_t kSecondsPerDay = 86400;
inline constexpr double kSecondsPerWeek = 604800.0;
inline constexpr double kHalfWeek = kSecondsPerWeek / 2.0;
// Days from 1970-01-01 to the GPS origin 1980-01-06.
inline constexpr int64_t kGpsOriginDays = 3657;
// Calendar dates are taken from these years only: earlier ones hold no whole GPS year, later
// ones come from corrupt data, not from a receiver.
inline constexpr int kFirstGpsYear = 1981;
inline constexpr int kLastGpsYear = 2200;

struct GpsWeekTime {
  int week = 0;
  double seconds = 0.0;

  // Seconds since the GPS origin, for ordering times across weeks.
  double SinceOrigin() const { return week * kSecondsPerWeek + seconds; }
  // The whole seconds from the GPS origin to the week's start, for callers that keep the
  // fraction apart.
  int64_t WeekStartSinceOrigin() const { return week * 7 * kSecondsPerDay; }
  // this - earlier in seconds, the weeks counted apart so that no precision is lost to them.
  double SecondsAfter(const GpsWeekTime& earlier) const {
    return static_cast<double>(week - earlier.week) * kSecondsPerWeek + seconds - earlier.seconds;
  }
};

// A finite time of week in [0, 604800).
inline bool IsSecondsOfWeek(double seconds) {
  return seconds >= 0.0 && seconds < kSecondsPerWeek;
}

// A calendar time whose seconds are whole ticks into the minute, so that a caller can print or
// round them without a second rounding.
struct CalendarTicks {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int64_t ticksOfMinute = 0;
};

// The seconds are rounded to whole ticks (1 / ticksPerSecond) before they are split, so a minute
// never shows 60 seconds and a whole hour never comes out as 59:59.999. Non-finite seconds count
// as 0.
CalendarTicks GpsToCalendarTicks(int64_t week, double seconds, int64_t ticksPerSecond);
platform::CalendarTime GpsToCalendar(int64_t week, double seconds, int64_t ticksPerSecond);

// Seconds of week brought into [0, 604800) by one roll: 604800 or more loses a week, a negative
// value gains one; week, when given, counts the roll. One roll only, as the design's GPS time
// class makes it: every caller's seconds lie within a week of their own week.
double WrapIntoWeek(double seconds, int* week = nullptr);

// The half-day fold of a time of day near midnight: the whole day (-86400, 0 or +86400) that,
// added to time, brings it within half a day (43200 s) of reference.
double HalfDayFold(double time, double reference);
// time - reference, taken across midnight when that is nearer.
inline double DayTimeDifference(double time, double reference) {
  return (time - reference) + HalfDayFold(time, reference);
}
// A time of day placed on the day of reference (both in seconds of one count, days starting at
// its multiples of 86400), then on the neighbouring day when that is nearer reference.
double OnDayOf(double reference, double secondsOfDay);
double NearestOnDayOf(double reference, double secondsOfDay);

// A time of day in [0, 86400): whole days taken away or added.
double SecondsOfDay(double seconds);
// Seconds of week of a time of day on a day of the week (0 Sunday).
inline double OnDayOfWeek(int dayOfWeek, double secondsOfDay) {
  return static_cast<double>(dayOfWeek * kSecondsPerDay) + secondsOfDay;
}
// Hours, minutes and seconds of a time of day.
struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  double seconds = 0.0;
};
// Split as it stands: the seconds keep every fraction.
TimeOfDay SplitTimeOfDay(double secondsOfDay);
// Rounded to 1/ticksPerSecond before the split, so that 59.996 s printed to hundredths carries
// into the minute instead of showing 60.00; a time that rounds to midnight is 00:00:00.
TimeOfDay RoundedTimeOfDay(double secondsOfDay, int64_t ticksPerSecond);

// The weeks (-1, 0 or +1) that, added to time, bring it within half a week of reference: a time
// that far from it lies across a week's end.
int HalfWeekFold(double time, double reference);
// time moved by those weeks: the time within half a week of reference.
inline double NearestWeekOf(double time, double reference) {
  return time + HalfWeekFold(time, reference) * kSecondsPerWeek;
}
// A difference of two times of week wrapped into +-half a week.
inline double WrapHalfWeek(double difference) {
  return difference + HalfWeekFold(difference, 0.0) * kSecondsPerWeek;
}
// The week in which secondsOfWeek lies nearest the reference (seconds since the GPS origin).
int NearestWeek(double referenceSinceOrigin, double secondsOfWeek);

// Week and seconds of a clock time in seconds since 1970 (UTC, leap seconds not counted): the
// time of a PC clock for data that gives none.
GpsWeekTime GpsTimeOfClock(int64_t unixSeconds);

bool IsAcceptedGpsDate(int year, int month, int day);
// A date and time of day that the calendar has: an accepted year, a day within its own month,
// hour 0-23, minute 0-59 and seconds from 0 to below 61 (second 60 being a leap second). What
// a file dates by it is dated; anything else is no date, never rolled over into the next one.
bool IsCalendarTime(int year, int month, int day, int hour, int minute, double seconds);
// nullopt for a date that IsAcceptedGpsDate refuses. A day past the month's end runs on into the
// next month, as the receivers' dates do.
std::optional<GpsWeekTime> CalendarToGps(int year, int month, int day, int hour, int minute,
                                         double seconds);

// 1 January = 1; 0 for a date that IsAcceptedGpsDate refuses.
int DayOfYear(int year, int month, int day);

// GPS-UTC from each date on, as the published leap-second announcements give it: the suite's
// one leap-second table. The next step is one more line here.
struct LeapSecondStep {
  int year;
  int month;  // the step takes effect at 00:00 UTC on the first of this month
  int leapSeconds;
};
inline constexpr LeapSecondStep kLeapSecondSteps[] = {
    {1981, 7, 1},  {1982, 7, 2},  {1983, 7, 3},  {1985, 7, 4},  {1988, 1, 5},  {1990, 1, 6},
    {1991, 1, 7},  {1992, 7, 8},  {1993, 7, 9},  {1994, 7, 10}, {1996, 1, 11}, {1997, 7, 12},
    {1999, 1, 13}, {2006, 1, 14}, {2009, 1, 15}, {2012, 7, 16}, {2015, 7, 17}, {2017, 1, 18},
};
// Today's GPS-UTC: the table's last entry. For a time without a usable date.
inline constexpr int kLatestLeapSeconds = std::end(kLeapSecondSteps)[-1].leapSeconds;

// GPS-UTC in whole seconds from the published table since 1980 (0 before the first leap second,
// the last value after the table). By GPS time, the inserted second 23:59:60 still counts with
// the old value.
int LeapSecondsAtGps(int64_t week, double seconds);

// The last leap second step at or before a GPS time, as navigation messages give it: the offset
// after it, and the week and day (1-7) at whose end it took effect. nullopt before the first.
struct LeapSecondEvent {
  int leapSeconds = 0;
  int week = 0;
  int day = 0;
};
std::optional<LeapSecondEvent> LastLeapSecondEvent(int64_t week, double seconds);

// The other systems' time scales, counted in weeks and seconds as GPS time is (weeks from
// 1980-01-06 00:00 on that scale): GLONASS time is UTC + 3 h, so it moves against GPS time by
// the leap second of the instant itself; BDS time runs 14 s behind GPS time and counts its
// weeks from GPS week 1356.
inline constexpr double kGlonassMinusUtcSeconds = 10800.0;
inline constexpr double kGpsMinusBdsSeconds = 14.0;
inline constexpr int kBdsWeekOffset = 1356;
GpsWeekTime GpsToGlonassTime(int64_t week, double seconds);
// During an inserted leap second (23:59:60 UTC, which GLONASS time of day cannot tell from
// the second after it) the later instant is taken.
GpsWeekTime GlonassToGpsTime(int64_t week, double seconds);
// Seconds of week: BDS time to GPS time; week (may be null) moves when the time wraps.
double BdsToGpsSeconds(double bdsSeconds, int* week = nullptr);

// The week and seconds, counted as GPS time is but on the scale of the day itself (no shift
// between scales), of a time of day on a GLONASS calendar day: n4 the four-year interval (1:
// 1996-1999), nt the day in it (1: 1 January of its first year). None for a day the calendar
// refuses or one after lastYear.
std::optional<GpsWeekTime> GlonassDayToWeekTime(int n4, int nt, double secondsOfDay,
                                                int lastYear = kLastGpsYear);
// A GLONASS frame start given as seconds of its day (tk), placed on the day of tb (seconds of
// week) and kept within half a day of it, never later than tb: a frame is sent before its
// reference time. A frame time before the week's start is wrapped into the week's seconds.
double GlonassFrameTime(double tb, double frameSecondsOfDay);
// The week that is congruent to a 10-bit week number and lies nearest the reference week.
int ResolveGpsWeek10(int week10, int referenceWeek);
