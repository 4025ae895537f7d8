/*
 * Converts between GPS week and seconds, calendar dates, the system clock, GLONASS and BDS time,
 * and settles ambiguous days and weeks against a reference. Dates pass through a count of whole
 * days since the GPS origin, from which week and seconds follow. Leap seconds come from
 * kLeapSecondSteps, whose loops stop at the first later step and so need it in ascending order.
 * WrapIntoWeek moves a value by at most one week; WeekTimeOf handles larger distances by taking
 * out whole weeks first.
 */
#include "stationdesk/core/gnss/GpsTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "platform/CivilDate.h"

namespace {

// Seconds beyond which a tick count could overflow are split into whole days first.
constexpr double kLargestTickCount = 4e18;
// Far beyond any date; keeps the day count of garbage input finite.
constexpr double kClampSeconds = 1e12;

// Rounds down where C++ division rounds toward zero: -1 by 7 gives -1, not 0. The divisor must be
// positive.
int64_t FloorDivide(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

// The day is added after converting the first of the month, so a day beyond the month's end runs
// on: 31 April counts as 1 May.
int64_t DaysSinceGpsOrigin(int year, int month, int day) {
  return platform::DaysFromCivil(year, month, 1) + (day - 1) - kGpsOriginDays;
}

// The GPS second at which a step's UTC date begins: the old offset runs until then.
double StepGpsSeconds(const LeapSecondStep& step) {
  // The new offset is added, so the inserted second 23:59:60 itself still counts with the old one.
  return static_cast<double>(DaysSinceGpsOrigin(step.year, step.month, 1) * kSecondsPerDay +
                             step.leapSeconds);
}

// GPS-UTC at a UTC time (seconds since the GPS origin on the UTC day count): a step counts
// from 00:00 UTC of its first day.
int LeapSecondsAtUtcSeconds(double utc) {
  int leap = 0;
  for (const LeapSecondStep& step : kLeapSecondSteps) {
    if (utc < static_cast<double>(DaysSinceGpsOrigin(step.year, step.month, 1) * kSecondsPerDay))
      break;
    leap = step.leapSeconds;
  }
  return leap;
}

// Any seconds count brought into [0, 604800) of its own week.
GpsWeekTime WeekTimeOf(int64_t week, double seconds) {
  // Casting NaN or infinity to an integer is undefined, so such input becomes the start of the
  // given week.
  if (!std::isfinite(seconds)) return GpsWeekTime{static_cast<int>(week), 0.0};
  const double weeks = std::floor(seconds / kSecondsPerWeek);
  int wrappedWeek = static_cast<int>(week + static_cast<int64_t>(weeks));
  // Removing whole weeks can still round to exactly 604800: -1e-12 s floors to week -1, and adding
  // the week back loses the tiny part. WrapIntoWeek then moves the result to second 0 of the
  // original week.
  const double wrapped = WrapIntoWeek(seconds - weeks * kSecondsPerWeek, &wrappedWeek);
  return GpsWeekTime{wrappedWeek, wrapped};
}

}  // namespace

// Rounds once to whole ticks and splits only integers afterwards, so a seconds value of 60 cannot
// appear: 59.9996 s at 1000 ticks per second becomes 60000 ticks, which is minute 1 and 0 ticks.
CalendarTicks GpsToCalendarTicks(int64_t week, double seconds, int64_t ticksPerSecond) {
  if (!std::isfinite(seconds)) {
    seconds = 0.0;
  }
  const double tickRate = static_cast<double>(ticksPerSecond);
  int64_t days = week * 7;
  int64_t ticks = 0;
  if (std::fabs(seconds) * tickRate < kLargestTickCount) {
    ticks = std::llround(seconds * tickRate);
  } else {
    // llround would overflow on such values, so whole days are moved into the day count and only
    // the rest of a day is turned into ticks.
    seconds = std::fmax(std::fmin(seconds, kClampSeconds), -kClampSeconds);
    const double wholeDays = std::floor(seconds / static_cast<double>(kSecondsPerDay));
    days += static_cast<int64_t>(wholeDays);
    ticks = std::llround((seconds - wholeDays * static_cast<double>(kSecondsPerDay)) * tickRate);
  }
  const int64_t ticksPerDay = kSecondsPerDay * ticksPerSecond;
  // Brings negative or long tick counts into one day. Week 1, second -1 at one tick per second has
  // day 7 and tick -1; the carry makes that day 6 and tick 86399, or 23:59:59.
  const int64_t dayCarry = FloorDivide(ticks, ticksPerDay);
  days += dayCarry;
  const int64_t dayTicks = ticks - dayCarry * ticksPerDay;
  const platform::CivilDate date = platform::CivilFromDays(days + kGpsOriginDays);
  CalendarTicks out;
  out.year = static_cast<int>(date.year);
  out.month = date.month;
  out.day = date.day;
  out.hour = static_cast<int>(dayTicks / (3600 * ticksPerSecond));
  out.minute = static_cast<int>(dayTicks / (60 * ticksPerSecond) % 60);
  out.ticksOfMinute = dayTicks % (60 * ticksPerSecond);
  return out;
}

platform::CalendarTime GpsToCalendar(int64_t week, double seconds, int64_t ticksPerSecond) {
  const CalendarTicks ticks = GpsToCalendarTicks(week, seconds, ticksPerSecond);
  platform::CalendarTime out;
  out.year = ticks.year;
  out.month = ticks.month;
  out.day = ticks.day;
  out.hour = ticks.hour;
  out.minute = ticks.minute;
  out.seconds = static_cast<double>(ticks.ticksOfMinute / ticksPerSecond) +
                static_cast<double>(ticks.ticksOfMinute % ticksPerSecond) /
                    static_cast<double>(ticksPerSecond);
  return out;
}

// Input must lie within one week either side of the valid range to end up in [0, 604800). week may
// be null when only the seconds matter.
double WrapIntoWeek(double seconds, int* week) {
  if (seconds >= kSecondsPerWeek) {
    seconds -= kSecondsPerWeek;
    if (week) ++*week;
  } else if (seconds < 0.0) {
    seconds += kSecondsPerWeek;
    if (week) --*week;
    // A negative value too small to show beside a whole week rounds onto 604800 itself: it is
    // the start of the week it came from.
    if (seconds >= kSecondsPerWeek) {
      seconds -= kSecondsPerWeek;
      if (week) ++*week;
    }
  }
  return seconds;
}

double OnDayOf(double reference, double secondsOfDay) {
  return std::floor(reference / 86400.0) * 86400.0 + secondsOfDay;
}

// With reference 86500 and 86300 seconds of day, OnDayOf gives 172700, more than half a day late,
// so the fold brings it back to 86300.
double NearestOnDayOf(double reference, double secondsOfDay) {
  const double time = OnDayOf(reference, secondsOfDay);
  return time + HalfDayFold(time, reference);
}

// Returns the number of weeks to add to time's week; a difference of exactly half a week is left
// alone.
int HalfWeekFold(double time, double reference) {
  const double difference = time - reference;
  if (difference > kHalfWeek) return -1;
  if (difference < -kHalfWeek) return 1;
  return 0;
}

// With a reference 100 s into week 10, second 604700 lies more than half a week ahead and so
// belongs to week 9.
int NearestWeek(double referenceSinceOrigin, double secondsOfWeek) {
  const int referenceWeek = static_cast<int>(std::floor(referenceSinceOrigin / kSecondsPerWeek));
  const double referenceSeconds = referenceSinceOrigin - referenceWeek * kSecondsPerWeek;
  return referenceWeek + HalfWeekFold(secondsOfWeek, referenceSeconds);
}

double HalfDayFold(double time, double reference) {
  const double difference = time - reference;
  if (difference > 43200.0) return -86400.0;
  if (difference < -43200.0) return 86400.0;
  return 0.0;
}

// No leap seconds are added: the result is the clock's own time expressed as week and seconds.
// Floor division keeps the seconds non-negative before the origin too.
GpsWeekTime GpsTimeOfClock(int64_t unixSeconds) {
  const int64_t days = FloorDivide(unixSeconds, kSecondsPerDay) - kGpsOriginDays;
  const int64_t week = FloorDivide(days, 7);
  GpsWeekTime out;
  out.week = static_cast<int>(week);
  out.seconds = static_cast<double>(unixSeconds - (kGpsOriginDays + week * 7) * kSecondsPerDay);
  return out;
}

// Days up to 31 pass in every month; IsCalendarTime adds the check against the month's real
// length.
bool IsAcceptedGpsDate(int year, int month, int day) {
  return year >= kFirstGpsYear && year <= kLastGpsYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= 31;
}

// The date test runs first, so DaysInMonth gets a valid month. Seconds below 61 let a leap second
// through, and NaN fails the comparisons.
bool IsCalendarTime(int year, int month, int day, int hour, int minute, double seconds) {
  return IsAcceptedGpsDate(year, month, day) && day <= platform::DaysInMonth(year, month) &&
         hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && seconds >= 0.0 && seconds < 61.0;
}

// Only the date is checked. The time of day is added as given, with no carry into the week.
std::optional<GpsWeekTime> CalendarToGps(int year, int month, int day, int hour, int minute,
                                         double seconds) {
  if (!IsAcceptedGpsDate(year, month, day)) {
    return std::nullopt;
  }
  const int64_t days = DaysSinceGpsOrigin(year, month, day);
  GpsWeekTime out;
  out.week = static_cast<int>(days / 7);
  out.seconds = static_cast<double>(days % 7) * 86400.0 + hour * 3600.0 + minute * 60.0 + seconds;
  return out;
}

// Returns 0, which is no day of a year, for a refused date. 1 March 2024 gives 31 + 29 + 1 = 61.
int DayOfYear(int year, int month, int day) {
  if (!IsAcceptedGpsDate(year, month, day)) {
    return 0;
  }
  return static_cast<int>(platform::DaysFromCivil(year, month, 1) -
                          platform::DaysFromCivil(year, 1, 1)) +
         day;
}

std::optional<LeapSecondEvent> LastLeapSecondEvent(int64_t week, double seconds) {
  const double gps = static_cast<double>(week) * kSecondsPerWeek + seconds;
  std::optional<LeapSecondEvent> last;
  for (const LeapSecondStep& step : kLeapSecondSteps) {
    if (gps < StepGpsSeconds(step)) {
      break;
    }
    // The event is reported on the day before the step, whose end holds the leap second, with days
    // numbered 1 to 7 from the start of the GPS week. A step on 1 January 2017, day 13510, gives
    // week 1929, day 7.
    const int64_t lastDay = DaysSinceGpsOrigin(step.year, step.month, 1) - 1;
    last = LeapSecondEvent{step.leapSeconds, static_cast<int>(lastDay / 7),
                           static_cast<int>(lastDay % 7) + 1};
  }
  return last;
}

int LeapSecondsAtGps(int64_t week, double seconds) {
  const std::optional<LeapSecondEvent> last = LastLeapSecondEvent(week, seconds);
  return last ? last->leapSeconds : 0;
}

GpsWeekTime GpsToGlonassTime(int64_t week, double seconds) {
  return WeekTimeOf(week, seconds - LeapSecondsAtGps(week, seconds) + kGlonassMinusUtcSeconds);
}

// Goes to UTC first and looks the leap seconds up on the UTC count, since the GPS time that
// LeapSecondsAtGps needs is not known yet.
GpsWeekTime GlonassToGpsTime(int64_t week, double seconds) {
  const double utc = seconds - kGlonassMinusUtcSeconds;
  const double utcSinceOrigin = static_cast<double>(week) * kSecondsPerWeek + utc;
  return WeekTimeOf(week, utc + LeapSecondsAtUtcSeconds(utcSinceOrigin));
}

double BdsToGpsSeconds(double bdsSeconds, int* week) {
  return WrapIntoWeek(bdsSeconds + kGpsMinusBdsSeconds, week);
}

double SecondsOfDay(double seconds) {
  const double day = static_cast<double>(kSecondsPerDay);
  double secondsOfDay = std::fmod(seconds, day);
  // fmod keeps the sign of its input, so -1 must be lifted to 86399.
  if (secondsOfDay < 0.0) secondsOfDay += day;
  return secondsOfDay;
}

// Truncates without rounding, so the seconds can be 59.9999 and show as 60 once printed with few
// decimals; RoundedTimeOfDay avoids that.
TimeOfDay SplitTimeOfDay(double secondsOfDay) {
  TimeOfDay t;
  t.hours = static_cast<int>(secondsOfDay / 3600.0);
  t.minutes = static_cast<int>((secondsOfDay - 3600.0 * t.hours) / 60.0);
  t.seconds = secondsOfDay - 3600.0 * t.hours - 60.0 * t.minutes;
  return t;
}

TimeOfDay RoundedTimeOfDay(double secondsOfDay, int64_t ticksPerSecond) {
  const int64_t ticksPerDay = kSecondsPerDay * ticksPerSecond;
  // Rounding comes before the wrap, so 86399.9996 at 1000 ticks per second becomes 00:00:00 rather
  // than 24:00:00.
  int64_t ticks = std::llround(secondsOfDay * static_cast<double>(ticksPerSecond)) % ticksPerDay;
  if (ticks < 0) ticks += ticksPerDay;
  const int64_t ticksPerMinute = 60 * ticksPerSecond;
  return {static_cast<int>(ticks / (60 * ticksPerMinute)),
          static_cast<int>(ticks / ticksPerMinute % 60),
          static_cast<double>(ticks % ticksPerMinute) / static_cast<double>(ticksPerSecond)};
}

// nt counts days from 1 in a four-year interval that opens with a leap year, hence the limits 367,
// 732 and 1097. n4 = 8 and nt = 400 give 2025, day 34, which is 3 February. No offset is applied,
// so the result stays in the time scale of the input.
std::optional<GpsWeekTime> GlonassDayToWeekTime(int n4, int nt, double secondsOfDay, int lastYear) {
  int yearInInterval = 0;
  int dayOfYear = nt;
  if (nt >= 1097) {
    yearInInterval = 3;
    dayOfYear = nt - 1096;
  } else if (nt >= 732) {
    yearInInterval = 2;
    dayOfYear = nt - 731;
  } else if (nt >= 367) {
    yearInInterval = 1;
    dayOfYear = nt - 366;
  }
  const int year = 1992 + 4 * n4 + yearInInterval;
  if (year > lastYear) return std::nullopt;
  int month = 1;
  // Stopping at December leaves surplus days in the day number: nt = 1462 becomes 32 December,
  // which CalendarToGps refuses, as it does day 0.
  while (month < 12 && dayOfYear > platform::DaysInMonth(year, month)) {
    dayOfYear -= platform::DaysInMonth(year, month);
    ++month;
  }
  const TimeOfDay t = SplitTimeOfDay(secondsOfDay);
  return CalendarToGps(year, month, dayOfYear, t.hours, t.minutes, t.seconds);
}

double GlonassFrameTime(double tb, double frameSecondsOfDay) {
  double frameTime = OnDayOf(tb, frameSecondsOfDay);
  // Only a step back is taken; min drops the forward fold. For tb = 900 and frame second 86370 the
  // difference exceeds half a day, giving -30, which wraps to 604770 at the end of the week.
  frameTime += std::min(HalfDayFold(frameTime, tb), 0.0);
  // A frame time beyond the week is left as the message gave it.
  if (frameTime < 0) frameTime = WrapIntoWeek(frameTime);
  return frameTime;
}

int ResolveGpsWeek10(int week10, int referenceWeek) {
  week10 &= 1023;
  const int base = referenceWeek - (referenceWeek % 1024);
  int best = base + week10;
  // Both candidates are computed before the loop, so changing best does not shift them. Week 5
  // with reference 2047 starts at 1029, and 2053 wins at a distance of 6.
  for (int candidate : {best - 1024, best + 1024}) {
    if (std::abs(candidate - referenceWeek) < std::abs(best - referenceWeek)) best = candidate;
  }
  return best;
}
