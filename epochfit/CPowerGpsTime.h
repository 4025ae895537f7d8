#pragma once
// An instant of GPS time as a GPS week (from 1980-01-06, no roll-over) and seconds into it, over
// the library's GpsWeekTime.
// The library's public class: every operation below is part of its interface.

#include "epochfit/SystemTime.h"
#include "stationdesk/core/gnss/GpsTime.h"

class CPowerGpsTime {
 public:
  CPowerGpsTime() = default;
  CPowerGpsTime(const CPowerGpsTime& other);
  CPowerGpsTime& operator=(const CPowerGpsTime& other);

  // 1 when the weeks are equal and the seconds lie strictly within 1e-7 s.
  int operator==(const CPowerGpsTime& other) const;
  // One roll of at most one week, whatever the size of the shift.
  CPowerGpsTime operator+(double seconds) const;
  CPowerGpsTime operator-(double seconds) const;
  double operator-(const CPowerGpsTime& other) const;
  int operator>(const CPowerGpsTime& other) const;
  int operator>=(const CPowerGpsTime& other) const;

  // Day of year (1 January = 1); 0 for a refused date.
  int GetDayOfYear(int year, int month, int day) const;
  int GetFILETIME(FILETIME& fileTime) const;
  int GetFILETIMEInUTC(FILETIME& fileTime, double leapSeconds) const;
  void GetGpsWeekAndSecond(int& week, double& seconds) const;
  void GetSYSTEMTIME(int& year, int& month, int& day, int& hour, int& minute,
                     double& seconds) const;
  void GetSYSTEMTIME(short& year, short& month, short& day, short& hour, short& minute,
                     double& seconds) const;
  int GetSYSTEMTIME(SYSTEMTIME& systemTime) const;
  int GetSYSTEMTIMEInUTC(SYSTEMTIME& systemTime, double leapSeconds) const;
  int GetWeek() const;
  double GetWeekSecond() const;

  int InitUTCTime(int year, int month, int day, int hour, int minute, double seconds,
                  double offsetSeconds);
  int InitUTCTime(int week, double seconds, double offsetSeconds);
  int InitgGpsTime(const SYSTEMTIME& systemTime);
  int InitgGpsTime(const SYSTEMTIME& systemTime, double seconds);
  // 0 and no change for a year outside 1981..2200, a month outside 1..12 or a day outside 1..31.
  int InitgGpsTime(int year, int month, int day, int hour, int minute, double seconds);
  int InitgGpsTime(int week, double seconds);

 private:
  // Declared so that inequality cannot be used.
  void operator!=(const CPowerGpsTime& other) const;

  GpsWeekTime time_;
};
