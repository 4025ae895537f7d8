#pragma once
// The tick counts and the system time the programs read, behind one interface so that tests
// can set and advance the time (file names, rotation after hours, time-outs).

#include <chrono>
#include <cstdint>
#include <ctime>

namespace platform {

// A broken-down time with milliseconds, like the Windows system-time record.
struct SystemTime {
  int year = 0;
  int month = 0;      // 1..12
  int day = 0;        // 1..31
  int dayOfWeek = 0;  // 0 Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // Monotonic time since an arbitrary start (the tick count and performance counter).
  virtual std::chrono::nanoseconds Steady() const = 0;
  // The wall-clock time.
  virtual std::chrono::system_clock::time_point Now() const = 0;

  uint64_t SteadyMilliseconds() const;
  // The wall-clock time in whole seconds since 1970, as time_t counts it.
  std::time_t SecondsSince1970() const;
  SystemTime UtcTime() const;
  // In the time zone of the machine (TZ).
  SystemTime LocalTime() const;

  static SystemTime ToUtc(std::chrono::system_clock::time_point time);
  static SystemTime ToLocal(std::chrono::system_clock::time_point time);
};

}  // namespace platform
