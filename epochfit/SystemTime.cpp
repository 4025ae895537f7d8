/*
 * Converts between calendar fields and a 64-bit count of 100-ns ticks. Both directions go through
 * a whole day number plus the ticks within the day, shifting between the 1601 and 1970 day counts.
 * On failure the output argument is left untouched.
 */
#include "epochfit/SystemTime.h"

#include "platform/CivilDate.h"

namespace {

constexpr int64_t kTicksPerDay = 864000000000LL;
constexpr int64_t kTicksPerMillisecond = 10000;
// 1601-01-01 counted from 1970-01-01.
constexpr int64_t kFileTimeEpochDays = -134774;
constexpr int64_t kMaxSystemTimeYear = 30827;

}  // namespace

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& fileTime) {
  // The month is tested before DaysInMonth is asked about it. A second of 60 is refused, so leap
  // seconds cannot be converted.
  if (st.wYear < 1601 || st.wYear > kMaxSystemTimeYear || st.wMonth < 1 || st.wMonth > 12 ||
      st.wDay < 1 || st.wDay > platform::DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 ||
      st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999) {
    return false;
  }
  // Subtracting the negative offset moves the origin back to 1601: 1970-01-01 becomes day 134774.
  const int64_t days = platform::DaysFromCivil(st.wYear, st.wMonth, st.wDay) - kFileTimeEpochDays;
  const int64_t ticks = days * kTicksPerDay +
                        ((st.wHour * 60LL + st.wMinute) * 60LL + st.wSecond) * 10000000LL +
                        st.wMilliseconds * kTicksPerMillisecond;
  const auto value = static_cast<uint64_t>(ticks);
  fileTime.dwLowDateTime = static_cast<uint32_t>(value & 0xFFFFFFFFu);
  fileTime.dwHighDateTime = static_cast<uint32_t>(value >> 32);
  return true;
}

bool FileTimeToSystemTime(const FILETIME& fileTime, SYSTEMTIME& st) {
  const uint64_t value =
      (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
  // Refusing the top bit keeps the signed value non-negative, so the divisions and remainders
  // below are too.
  if (value >= 0x8000000000000000ULL) {
    return false;
  }
  const auto ticks = static_cast<int64_t>(value);
  const int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  const platform::CivilDate date = platform::CivilFromDays(days + kFileTimeEpochDays);
  if (date.year > kMaxSystemTimeYear) {
    return false;
  }
  st.wYear = static_cast<uint16_t>(date.year);
  st.wMonth = static_cast<uint16_t>(date.month);
  st.wDay = static_cast<uint16_t>(date.day);
  // Day 0 gives 1 for Monday, and day 6 gives 0 for Sunday.
  st.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  st.wHour = static_cast<uint16_t>(rest / 36000000000LL);
  rest %= 36000000000LL;
  st.wMinute = static_cast<uint16_t>(rest / 600000000LL);
  rest %= 600000000LL;
  st.wSecond = static_cast<uint16_t>(rest / 10000000LL);
  rest %= 10000000LL;
  // Ticks below a whole millisecond are dropped, so a round trip can lose up to 9999 of them.
  st.wMilliseconds = static_cast<uint16_t>(rest / kTicksPerMillisecond);
  return true;
}
