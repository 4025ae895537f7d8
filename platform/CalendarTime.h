#pragma once
// A calendar date and time of day, as the programs print them; the seconds carry the fraction.

namespace platform {

struct CalendarTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  double seconds = 0.0;
};

}  // namespace platform
