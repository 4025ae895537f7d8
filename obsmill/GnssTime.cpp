#include "obsmill/GnssTime.h"

#include <optional>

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
