#include "epochfit/SystemTime.h"

namespace {

constexpr int64_t kTicksPerDay = 864000000000LL;
constexpr int64_t kTicksPerMillisecond = 10000;
// 1601-01-01 counted from 1970-01-01.
constexpr int64_t kFileTimeEpochDays = -134774;
constexpr int64_t kMaxSystemTimeYear = 30827;

unsigned DaysInMonth(int64_t year, unsigned month) {
  static constexpr unsigned kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

}  // namespace

bool IsLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Closed-form proleptic Gregorian day count (eras of 400 years).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<unsigned>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<unsigned>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& fileTime) {
  if (st.wYear < 1601 || st.wYear > kMaxSystemTimeYear || st.wMonth < 1 || st.wMonth > 12 ||
      st.wDay < 1 || st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 ||
      st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999) {
    return false;
  }
  const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) - kFileTimeEpochDays;
  const int64_t ticks = days * kTicksPerDay +
                        ((st.wHour * 60LL + st.wMinute) * 60LL + st.wSecond) * 10000000LL +
                        st.wMilliseconds * kTicksPerMillisecond;
  const auto value = static_cast<uint64_t>(ticks);
  fileTime.dwLowDateTime = static_cast<uint32_t>(value & 0xFFFFFFFFu);
  fileTime.dwHighDateTime = static_cast<uint32_t>(value >> 32);
  return true;
}

bool FileTimeToSystemTime(const FILETIME& fileTime, SYSTEMTIME& st) {
  const uint64_t value = (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
  if (value >= 0x8000000000000000ULL) {
    return false;
  }
  const auto ticks = static_cast<int64_t>(value);
  const int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days + kFileTimeEpochDays, year, month, day);
  if (year > kMaxSystemTimeYear) {
    return false;
  }
  st.wYear = static_cast<uint16_t>(year);
  st.wMonth = static_cast<uint16_t>(month);
  st.wDay = static_cast<uint16_t>(day);
  st.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  st.wHour = static_cast<uint16_t>(rest / 36000000000LL);
  rest %= 36000000000LL;
  st.wMinute = static_cast<uint16_t>(rest / 600000000LL);
  rest %= 600000000LL;
  st.wSecond = static_cast<uint16_t>(rest / 10000000LL);
  rest %= 10000000LL;
  st.wMilliseconds = static_cast<uint16_t>(rest / kTicksPerMillisecond);
  return true;
}
