/*
 * Holds an instant as week and seconds, and shifts, compares and converts it. Calendar output
 * starts from SplitGpsTime, and the file times are built from the SYSTEMTIME form; calendar input
 * goes through the six-value InitgGpsTime. The UTC variants hold no leap second table: the caller
 * gives the offset, which is subtracted on the way out and added on the way in.
 */
#include "epochfit/CPowerGpsTime.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "stationdesk/core/gnss/GpsTime.h"

namespace {

// Serves both as the tick rate asked of GpsToCalendarTicks and as the divisor that takes the ticks
// apart, so the two uses must stay equal. The 1e9 in GetSYSTEMTIME depends on it too.
constexpr int64_t kNanosPerSecond = 1000000000LL;

// The seconds of the week are rounded to whole nanoseconds before they are split, so that a
// whole hour never comes out as the hour before with 59:59.99999999.
CalendarTicks SplitGpsTime(int week, double seconds) {
  return GpsToCalendarTicks(week, seconds, kNanosPerSecond);
}

}  // namespace

CPowerGpsTime::CPowerGpsTime(const CPowerGpsTime& other)
    : time_{other.GetWeek(), other.GetWeekSecond()} {}

CPowerGpsTime& CPowerGpsTime::operator=(const CPowerGpsTime& other) {
  if (this != &other) {
    time_.week = other.time_.week;
    time_.seconds = other.time_.seconds;
  }
  return *this;
}

// The tolerance works within one week only: the last instant of a week and second 0 of the next
// are unequal, however close they are.
int CPowerGpsTime::operator==(const CPowerGpsTime& other) const {
  return time_.week == other.time_.week && std::fabs(other.time_.seconds - time_.seconds) < 1e-7
             ? 1
             : 0;
}

CPowerGpsTime CPowerGpsTime::operator+(double seconds) const {
  CPowerGpsTime result(*this);
  // The wrap returns the new seconds and carries into the week through the pointer: week 2000,
  // second 604795 plus 10 s gives week 2001, second 5.
  result.time_.seconds = WrapIntoWeek(result.time_.seconds + seconds, &result.time_.week);
  return result;
}

CPowerGpsTime CPowerGpsTime::operator-(double seconds) const {
  return *this + (-seconds);
}

double CPowerGpsTime::operator-(const CPowerGpsTime& other) const {
  return time_.SecondsAfter(other.time_);
}

// Compares exactly, without the tolerance of operator==, so two times 5e-8 s apart in one week can
// be equal and still have one greater than the other.
int CPowerGpsTime::operator>(const CPowerGpsTime& other) const {
  return time_.week > other.time_.week ||
                 (time_.week == other.time_.week && time_.seconds > other.time_.seconds)
             ? 1
             : 0;
}

int CPowerGpsTime::operator>=(const CPowerGpsTime& other) const {
  return time_.week > other.time_.week ||
                 (time_.week == other.time_.week && time_.seconds >= other.time_.seconds)
             ? 1
             : 0;
}

// Works on its arguments alone; the stored time plays no part.
int CPowerGpsTime::GetDayOfYear(int year, int month, int day) const {
  return DayOfYear(year, month, day);
}

// Goes through SYSTEMTIME, so the result is rounded to whole milliseconds although a file time
// counts units of 100 ns.
int CPowerGpsTime::GetFILETIME(FILETIME& fileTime) const {
  SYSTEMTIME systemTime;
  GetSYSTEMTIME(systemTime);
  return SystemTimeToFileTime(systemTime, fileTime) ? 1 : 0;
}

int CPowerGpsTime::GetFILETIMEInUTC(FILETIME& fileTime, double leapSeconds) const {
  SYSTEMTIME systemTime;
  GetSYSTEMTIMEInUTC(systemTime, leapSeconds);
  return SystemTimeToFileTime(systemTime, fileTime) ? 1 : 0;
}

void CPowerGpsTime::GetGpsWeekAndSecond(int& week, double& seconds) const {
  week = time_.week;
  seconds = time_.seconds;
}

void CPowerGpsTime::GetSYSTEMTIME(int& year, int& month, int& day, int& hour, int& minute,
                                  double& seconds) const {
  const CalendarTicks parts = SplitGpsTime(time_.week, time_.seconds);
  year = parts.year;
  month = parts.month;
  day = parts.day;
  hour = parts.hour;
  minute = parts.minute;
  seconds = static_cast<double>(parts.ticksOfMinute) / 1e9;
}

void CPowerGpsTime::GetSYSTEMTIME(short& year, short& month, short& day, short& hour, short& minute,
                                  double& seconds) const {
  // An int reference cannot bind to a short, so the fields pass through locals; the seconds go
  // straight to the caller.
  int y = 0;
  int mo = 0;
  int d = 0;
  int h = 0;
  int mi = 0;
  GetSYSTEMTIME(y, mo, d, h, mi, seconds);
  year = static_cast<short>(y);
  month = static_cast<short>(mo);
  day = static_cast<short>(d);
  hour = static_cast<short>(h);
  minute = static_cast<short>(mi);
}

int CPowerGpsTime::GetSYSTEMTIME(SYSTEMTIME& st) const {
  const CalendarTicks parts = SplitGpsTime(time_.week, time_.seconds);
  st.wYear = static_cast<uint16_t>(parts.year);
  st.wMonth = static_cast<uint16_t>(parts.month);
  st.wDay = static_cast<uint16_t>(parts.day);
  st.wHour = static_cast<uint16_t>(parts.hour);
  st.wMinute = static_cast<uint16_t>(parts.minute);
  st.wSecond = static_cast<uint16_t>(parts.ticksOfMinute / kNanosPerSecond);
  const int64_t nanosOfSecond = parts.ticksOfMinute % kNanosPerSecond;
  st.wMilliseconds = static_cast<uint16_t>(nanosOfSecond / 1000000);
  // The part below a millisecond decides the rounding, and an exact half stays down. For 12.3456 s
  // the field holds 345 with 600000 ns left over, so it goes on to become 346.
  if (nanosOfSecond % 1000000 <= 500000) {
    return 1;
  }
  // Round up by one millisecond through the file time, which carries into every field.
  FILETIME fileTime;
  if (!SystemTimeToFileTime(st, fileTime)) {
    return 0;
  }
  // The two halves are joined into one 64-bit count so that a carry out of the low half reaches
  // the high one. One millisecond is 10000 units of 100 ns; added to 23:59:59.999 on 31 December
  // it gives midnight of the new year.
  uint64_t ticks = (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
  ticks += 10000;
  fileTime.dwLowDateTime = static_cast<uint32_t>(ticks & 0xFFFFFFFFu);
  fileTime.dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
  return FileTimeToSystemTime(fileTime, st) ? 1 : 0;
}

int CPowerGpsTime::GetSYSTEMTIMEInUTC(SYSTEMTIME& systemTime, double leapSeconds) const {
  return (*this + (-leapSeconds)).GetSYSTEMTIME(systemTime);
}

int CPowerGpsTime::GetWeek() const {
  return time_.week;
}

double CPowerGpsTime::GetWeekSecond() const {
  return time_.seconds;
}

int CPowerGpsTime::InitUTCTime(int year, int month, int day, int hour, int minute, double seconds,
                               double offsetSeconds) {
  CPowerGpsTime calendar;
  // The UTC fields are first read as if they were GPS time, then shifted: with an offset of 18 s,
  // 23:59:50 becomes 00:00:08 on the next day.
  calendar.InitgGpsTime(year, month, day, hour, minute, seconds);
  *this = calendar + offsetSeconds;
  return 1;
}

int CPowerGpsTime::InitUTCTime(int week, double seconds, double offsetSeconds) {
  CPowerGpsTime given;
  given.InitgGpsTime(week, seconds);
  *this = given + offsetSeconds;
  return 1;
}

int CPowerGpsTime::InitgGpsTime(const SYSTEMTIME& st) {
  // Seconds and milliseconds are joined into one value, so 12 s and 250 ms give 12.25. The
  // overload it calls ignores both fields and takes the seconds from its argument, which allows
  // finer steps than a millisecond.
  InitgGpsTime(st, st.wSecond + st.wMilliseconds / 1000.0);
  return 1;
}

int CPowerGpsTime::InitgGpsTime(const SYSTEMTIME& st, double seconds) {
  InitgGpsTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, seconds);
  return 1;
}

int CPowerGpsTime::InitgGpsTime(int year, int month, int day, int hour, int minute,
                                double seconds) {
  const std::optional<GpsWeekTime> time = CalendarToGps(year, month, day, hour, minute, seconds);
  // A refused date returns before either field is assigned, so the object keeps its earlier time.
  if (!time) {
    return 0;
  }
  time_.week = time->week;
  time_.seconds = time->seconds;
  return 1;
}

int CPowerGpsTime::InitgGpsTime(int week, double seconds) {
  // Stored as given, without a wrap: seconds of 604800 or more stay so until a shift through
  // operator+ rolls them.
  time_.week = week;
  time_.seconds = seconds;
  return 1;
}
