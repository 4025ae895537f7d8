#include "epochfit/CPowerGpsTime.h"
#include "platform/CivilDate.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kSecondsPerWeek = 604800.0;
constexpr int64_t kNanosPerSecond = 1000000000LL;
constexpr int64_t kNanosPerDay = 86400LL * kNanosPerSecond;
// 1980-01-06 counted from 1970-01-01.
constexpr int64_t kGpsEpochDays = 3657;
// Years beyond this are refused: a garbage year must not reach the day arithmetic.
constexpr int kLastYear = 2200;

bool IsAcceptedDate(int year, int month, int day) {
  return year >= 1981 && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Days from 1980-01-06 to the date; a day past the month's end runs into the next month.
int64_t DaysSinceGpsEpoch(int year, int month, int day) {
  return platform::DaysFromCivil(year, month, 1) + (day - 1) - kGpsEpochDays;
}

struct CalendarParts {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int64_t nanosOfMinute = 0;
};

// The seconds of the week are rounded to whole nanoseconds before they are split, so that a
// whole hour never comes out as the hour before with 59:59.99999999.
CalendarParts SplitGpsTime(int week, double seconds) {
  if (!std::isfinite(seconds)) {
    seconds = 0.0;
  }
  seconds = std::fmax(std::fmin(seconds, 1e12), -1e12);
  const double wholeDays = std::floor(seconds / 86400.0);
  int64_t days = static_cast<int64_t>(week) * 7 + static_cast<int64_t>(wholeDays);
  int64_t nanosOfDay = std::llround((seconds - wholeDays * 86400.0) * 1e9);
  if (nanosOfDay >= kNanosPerDay) {
    nanosOfDay -= kNanosPerDay;
    ++days;
  } else if (nanosOfDay < 0) {
    nanosOfDay += kNanosPerDay;
    --days;
  }
  const platform::CivilDate date = platform::CivilFromDays(days + kGpsEpochDays);
  CalendarParts parts;
  parts.year = static_cast<int>(date.year);
  parts.month = date.month;
  parts.day = date.day;
  parts.hour = static_cast<int>(nanosOfDay / (3600 * kNanosPerSecond));
  parts.minute = static_cast<int>(nanosOfDay / (60 * kNanosPerSecond) % 60);
  parts.nanosOfMinute = nanosOfDay % (60 * kNanosPerSecond);
  return parts;
}

}  // namespace

CPowerGpsTime::CPowerGpsTime(const CPowerGpsTime& other)
    : week_(other.GetWeek()), seconds_(other.GetWeekSecond()) {}

CPowerGpsTime& CPowerGpsTime::operator=(const CPowerGpsTime& other) {
  if (this != &other) {
    week_ = other.week_;
    seconds_ = other.seconds_;
  }
  return *this;
}

int CPowerGpsTime::operator==(const CPowerGpsTime& other) const {
  return week_ == other.week_ && std::fabs(other.seconds_ - seconds_) < 1e-7 ? 1 : 0;
}

CPowerGpsTime CPowerGpsTime::operator+(double seconds) const {
  CPowerGpsTime result(*this);
  result.seconds_ += seconds;
  if (result.seconds_ >= kSecondsPerWeek) {
    result.seconds_ -= kSecondsPerWeek;
    ++result.week_;
  } else if (result.seconds_ < 0.0) {
    result.seconds_ += kSecondsPerWeek;
    --result.week_;
  }
  return result;
}

CPowerGpsTime CPowerGpsTime::operator-(double seconds) const {
  return *this + (-seconds);
}

double CPowerGpsTime::operator-(const CPowerGpsTime& other) const {
  return static_cast<double>(week_ - other.week_) * kSecondsPerWeek + seconds_ - other.seconds_;
}

int CPowerGpsTime::operator>(const CPowerGpsTime& other) const {
  return week_ > other.week_ || (week_ == other.week_ && seconds_ > other.seconds_) ? 1 : 0;
}

int CPowerGpsTime::operator>=(const CPowerGpsTime& other) const {
  return week_ > other.week_ || (week_ == other.week_ && seconds_ >= other.seconds_) ? 1 : 0;
}

int CPowerGpsTime::GetDayOfYear(int year, int month, int day) const {
  if (!IsAcceptedDate(year, month, day)) {
    return 0;
  }
  return static_cast<int>(platform::DaysFromCivil(year, month, 1) -
                          platform::DaysFromCivil(year, 1, 1)) +
         day;
}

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
  week = week_;
  seconds = seconds_;
}

void CPowerGpsTime::GetSYSTEMTIME(int& year, int& month, int& day, int& hour, int& minute,
                                  double& seconds) const {
  const CalendarParts parts = SplitGpsTime(week_, seconds_);
  year = parts.year;
  month = parts.month;
  day = parts.day;
  hour = parts.hour;
  minute = parts.minute;
  seconds = static_cast<double>(parts.nanosOfMinute) / 1e9;
}

void CPowerGpsTime::GetSYSTEMTIME(short& year, short& month, short& day, short& hour, short& minute,
                                  double& seconds) const {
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
  const CalendarParts parts = SplitGpsTime(week_, seconds_);
  st.wYear = static_cast<uint16_t>(parts.year);
  st.wMonth = static_cast<uint16_t>(parts.month);
  st.wDay = static_cast<uint16_t>(parts.day);
  st.wHour = static_cast<uint16_t>(parts.hour);
  st.wMinute = static_cast<uint16_t>(parts.minute);
  st.wSecond = static_cast<uint16_t>(parts.nanosOfMinute / kNanosPerSecond);
  const int64_t nanosOfSecond = parts.nanosOfMinute % kNanosPerSecond;
  st.wMilliseconds = static_cast<uint16_t>(nanosOfSecond / 1000000);
  if (nanosOfSecond % 1000000 <= 500000) {
    return 1;
  }
  // Round up by one millisecond through the file time, which carries into every field.
  FILETIME fileTime;
  if (!SystemTimeToFileTime(st, fileTime)) {
    return 0;
  }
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
  return week_;
}

double CPowerGpsTime::GetWeekSecond() const {
  return seconds_;
}

int CPowerGpsTime::InitUTCTime(int year, int month, int day, int hour, int minute, double seconds,
                               double offsetSeconds) {
  CPowerGpsTime calendar;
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
  InitgGpsTime(st, st.wSecond + st.wMilliseconds / 1000.0);
  return 1;
}

int CPowerGpsTime::InitgGpsTime(const SYSTEMTIME& st, double seconds) {
  InitgGpsTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, seconds);
  return 1;
}

int CPowerGpsTime::InitgGpsTime(int year, int month, int day, int hour, int minute,
                                double seconds) {
  if (!IsAcceptedDate(year, month, day)) {
    return 0;
  }
  const int64_t days = DaysSinceGpsEpoch(year, month, day);
  week_ = static_cast<int>(days / 7);
  seconds_ = static_cast<double>(days % 7) * 86400.0 + hour * 3600.0 + minute * 60.0 + seconds;
  return 1;
}

int CPowerGpsTime::InitgGpsTime(int week, double seconds) {
  week_ = week;
  seconds_ = seconds;
  return 1;
}
