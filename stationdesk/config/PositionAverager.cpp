#include "stationdesk/config/PositionAverager.h"

#include <algorithm>
#include <utility>

PositionAverager::~PositionAverager() {
  Join();
}

bool PositionAverager::Arm(int target, double maxDeviation) {
  if (workerRunning_) return false;
  Join();
  samples_.clear();
  target_ = target;
  maxDeviation_ = maxDeviation;
  armed_ = true;
  return true;
}

void PositionAverager::Stop() {
  armed_ = false;
  if (!workerRunning_) samples_.clear();
}

PositionAverager::FixOutcome PositionAverager::AddFix(double latitude, double longitude,
                                                      double height, double undulation) {
  if (!armed_ || workerRunning_) return FixOutcome::NotArmed;
  if (fixCounter_++ < kIgnoredFixes) return FixOutcome::Ignored;
  if (samples_.size() < static_cast<size_t>(std::max(target_.load(), 0))) {
    PositionSample sample;
    sample.latitude = latitude;
    sample.longitude = longitude;
    sample.height = height;
    sample.undulation = undulation;
    samples_.push_back(sample);
  }
  if (samples_.size() < static_cast<size_t>(std::max(target_.load(), 1)))
    return FixOutcome::Collected;
  armed_ = false;
  return FixOutcome::Complete;
}

bool PositionAverager::StartWorker(std::function<void(const AveragedPosition&)> done) {
  if (workerRunning_) return false;
  Join();
  workerRunning_ = true;
  worker_ = std::thread([this, done = std::move(done)] {
    AveragedPosition result = ComputeAverage(samples_, maxDeviation_.load());
    samples_.clear();
    if (done) done(result);
    workerRunning_ = false;
  });
  return true;
}

void PositionAverager::Join() {
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}
