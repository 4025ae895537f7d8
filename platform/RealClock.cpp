/*
 * Reads the standard clocks; Steady counts from an unspecified epoch, so only its differences have
 * meaning.
 */
#include "platform/RealClock.h"

namespace platform {

std::chrono::nanoseconds RealClock::Steady() const {
  return std::chrono::steady_clock::now().time_since_epoch();
}

std::chrono::system_clock::time_point RealClock::Now() const {
  return std::chrono::system_clock::now();
}

}  // namespace platform
