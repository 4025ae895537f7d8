#pragma once

#include <chrono>
#include <cstddef>

namespace simulator {

// Lets bytes out at a line rate: a serial line of B baud carries B/10 bytes a second (8N1).
class LinePacer {
 public:
  using Clock = std::chrono::steady_clock;

  void Reset(Clock::time_point now);
  // How many bytes may go out at `now` at `baud`; takes them from the allowance.
  size_t Take(Clock::time_point now, int baud, size_t wanted);
  // Gives back what was taken but could not be written.
  void GiveBack(size_t bytes);

 private:
  Clock::time_point last_{};
  double credit_ = 0;
};

}  // namespace simulator
