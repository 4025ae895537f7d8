#include "tools/simulator/LinePacer.h"

#include <algorithm>

namespace simulator {

namespace {

// Bursts stay within 10 ms of line time, so that a reader sees a steady flow.
constexpr double kBurstSeconds = 0.01;
constexpr double kMinBurstBytes = 16;

}  // namespace

void LinePacer::Reset(Clock::time_point now) {
  last_ = now;
  credit_ = 0;
}

size_t LinePacer::Take(Clock::time_point now, int baud, size_t wanted) {
  const double bytesPerSecond = std::max(baud, 10) / 10.0;
  const double elapsed = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  const double cap = std::max(kMinBurstBytes, bytesPerSecond * kBurstSeconds);
  credit_ = std::min(cap, credit_ + std::max(0.0, elapsed) * bytesPerSecond);
  const size_t allowed = std::min(wanted, static_cast<size_t>(credit_));
  credit_ -= static_cast<double>(allowed);
  return allowed;
}

void LinePacer::GiveBack(size_t bytes) {
  credit_ += static_cast<double>(bytes);
}

}  // namespace simulator
