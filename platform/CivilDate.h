#pragma once
// Proleptic Gregorian calendar arithmetic on whole days, in closed form (eras of 400 years), so
// no date, however far off, loops or overflows: the one copy the time classes of every program
// use.

#include <cstdint>

namespace platform {

struct CivilDate {
  int64_t year = 1970;
  int month = 1;
  int day = 1;
};

bool IsLeapYear(int64_t year);
int DaysInMonth(int64_t year, int month);
// Days from 1970-01-01 to the date, and back.
int64_t DaysFromCivil(int64_t year, int month, int day);
CivilDate CivilFromDays(int64_t days);

}  // namespace platform
