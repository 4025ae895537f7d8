#pragma once
// A clock that only moves when a test moves it; safe to read from other threads meanwhile.

#include <atomic>

#include "platform/Clock.h"

namespace platform {

class ManualClock : public Clock {
 public:
  // Starts at steady time 0 and the given wall-clock time (the epoch by default).
  explicit ManualClock(std::chrono::system_clock::time_point now = {});

  std::chrono::nanoseconds Steady() const override;
  std::chrono::system_clock::time_point Now() const override;

  // Moves both clocks forward.
  void Advance(std::chrono::nanoseconds step);
  void SetSteady(std::chrono::nanoseconds steady);

 private:
  std::atomic<int64_t> steadyNs_{0};
  std::atomic<int64_t> nowNs_{0};
};

}  // namespace platform
