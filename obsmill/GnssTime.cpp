#include "obsmill/GnssTime.h"

#include "platform/CivilDate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>

namespace {}  // namespace

CalendarTime GpsWeekToCalendar(int week, double seconds, CalendarRounding rounding) {
  return GpsToCalendar(week, seconds, rounding == CalendarRounding::kHundredths ? 100 : 10000000);
}

bool CalendarToGpsWeek(int day, int hour, int minute, double seconds, int year, int month,
                       int& week, double& secondsOfWeek) {
  if (year > kLastObsmillYear) return false;
  const std::optional<GpsWeekTime> time = CalendarToGps(year, month, day, hour, minute, seconds);
  if (!time) return false;
  week = time->week;
  secondsOfWeek = time->seconds;
  return true;
}

double GpsTimeToGloTime(int* week, double seconds, int leapCarried) {
  if (!week || *week <= 0)
    return WrapIntoWeek(seconds - leapCarried + kGlonassMinusUtcSeconds, week);
  const GpsWeekTime glo = GpsToGlonassTime(*week, seconds);
  *week = glo.week;
  return glo.seconds;
}

double GloTimeToGpsTime(int* week, double seconds, int leapCarried) {
  if (!week || *week <= 0)
    return WrapIntoWeek(seconds - kGlonassMinusUtcSeconds + leapCarried, week);
  const GpsWeekTime gps = GlonassToGpsTime(*week, seconds);
  *week = gps.week;
  return gps.seconds;
}

double GloDayToGpsTime(int tbIndex, int n4, int nt, int& week) {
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
  int month = 1;
  while (month < 12 && dayOfYear > platform::DaysInMonth(year, month)) {
    dayOfYear -= platform::DaysInMonth(year, month);
    ++month;
  }
  const int secondsOfDay = tbIndex * 900;
  double seconds = 0.0;
  if (!CalendarToGpsWeek(dayOfYear, secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60,
                         year, month, week, seconds)) {
    week = 0;
    return 0.0;
  }
  return seconds;
}

double GloFrameTime(double tb, double frameSecondsOfDay) {
  double frameTime = OnDayOf(tb, frameSecondsOfDay);
  // Only a frame later than tb is folded back: a frame is sent before its reference time.
  frameTime += std::min(HalfDayFold(frameTime, tb), 0.0);
  // A frame time beyond the week is left as the message gave it.
  if (frameTime < 0) frameTime = WrapIntoWeek(frameTime);
  return frameTime;
}

int ResolveGpsWeek10(int week10, int referenceWeek) {
  week10 &= 1023;
  const int base = referenceWeek - (referenceWeek % 1024);
  int best = base + week10;
  for (int candidate : {best - 1024, best + 1024}) {
    if (std::abs(candidate - referenceWeek) < std::abs(best - referenceWeek)) best = candidate;
  }
  return best;
}
