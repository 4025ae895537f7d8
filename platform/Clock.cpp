#include "platform/Clock.h"

#include <ctime>

namespace platform {
namespace {

SystemTime FromBrokenDown(const std::tm& parts, std::chrono::system_clock::time_point time) {
  const auto sinceEpoch =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
  int milliseconds = static_cast<int>(sinceEpoch.count() % 1000);
  if (milliseconds < 0) milliseconds += 1000;
  return SystemTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday,
                    parts.tm_hour,        parts.tm_min,     parts.tm_sec,  milliseconds};
}

std::time_t WholeSeconds(std::chrono::system_clock::time_point time) {
  return std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
}

}  // namespace

uint64_t Clock::SteadyMilliseconds() const {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Steady()).count());
}

std::time_t Clock::SecondsSince1970() const {
  return std::chrono::system_clock::to_time_t(Now());
}

SystemTime Clock::UtcTime() const {
  return ToUtc(Now());
}

SystemTime Clock::LocalTime() const {
  return ToLocal(Now());
}

SystemTime Clock::ToUtc(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = WholeSeconds(time);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  return FromBrokenDown(parts, time);
}

SystemTime Clock::ToLocal(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = WholeSeconds(time);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return FromBrokenDown(parts, time);
}

}  // namespace platform
