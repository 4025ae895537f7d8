#pragma once
// The machine's own clocks, for the programs themselves.

#include "platform/Clock.h"

namespace platform {

class RealClock : public Clock {
 public:
  std::chrono::nanoseconds Steady() const override;
  std::chrono::system_clock::time_point Now() const override;
};

}  // namespace platform
