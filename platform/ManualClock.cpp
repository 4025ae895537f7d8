#include "platform/ManualClock.h"

namespace platform {
namespace {

int64_t ToNanoseconds(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

}  // namespace

ManualClock::ManualClock(std::chrono::system_clock::time_point now) : nowNs_(ToNanoseconds(now)) {}

std::chrono::nanoseconds ManualClock::Steady() const {
  return std::chrono::nanoseconds(steadyNs_.load());
}

std::chrono::system_clock::time_point ManualClock::Now() const {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::nanoseconds(nowNs_.load())));
}

void ManualClock::Advance(std::chrono::nanoseconds step) {
  steadyNs_ += step.count();
  nowNs_ += step.count();
}

void ManualClock::SetSteady(std::chrono::nanoseconds steady) {
  steadyNs_ = steady.count();
}

}  // namespace platform
