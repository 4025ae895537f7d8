#pragma once
// The calendar and file-time forms that the GPS time class hands out, with the two conversions
// between them. FILETIME counts 100-ns units since 1601-01-01 00:00 UTC.

#include <cstdint>

struct SYSTEMTIME {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;  // 0 = Sunday
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

struct FILETIME {
  uint32_t dwLowDateTime = 0;
  uint32_t dwHighDateTime = 0;
};

// False for fields outside their ranges (wDayOfWeek is not read).
bool SystemTimeToFileTime(const SYSTEMTIME& systemTime, FILETIME& fileTime);
// Fills every field, wDayOfWeek included; false beyond year 30827.
bool FileTimeToSystemTime(const FILETIME& fileTime, SYSTEMTIME& systemTime);
