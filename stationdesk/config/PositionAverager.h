#pragma once
// AveragingRequest and the run around the average: armed by "Start" or the wizard, fed with
// fixes by the map view's position handler, computed on a worker thread.

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "stationdesk/config/PositionAverage.h"

class PositionAverager {
 public:
  // The first fixes after "Start" are left out (the receiver settles).
  static constexpr int kIgnoredFixes = 10;

  PositionAverager() : armed_(ownArmed_) {}
  // armed: AveragingRequest's armed flag, which the data thread's GGA watchdog also clears.
  explicit PositionAverager(std::atomic<bool>& armed) : armed_(armed) {}
  ~PositionAverager();
  PositionAverager(const PositionAverager&) = delete;
  PositionAverager& operator=(const PositionAverager&) = delete;

  // A new run starts with no samples; refused (false) while a worker still computes the last one.
  bool Arm(int target, double maxDeviation);
  // "Start" only: the wizard's runs do not reset it.
  void ResetFixCounter() { fixCounter_ = 0; }
  // Disarms; the samples are dropped unless the worker owns them.
  void Stop();

  enum class FixOutcome { NotArmed, Ignored, Collected, Complete };
  // A fix of the position handler. Complete: the target is reached, the run is disarmed and the
  // caller starts the worker.
  FixOutcome AddFix(double latitude, double longitude, double height, double undulation);

  // Computes on a worker thread; done runs there with the result, after the samples were
  // emptied and before the worker counts as ended. False when a worker already runs.
  bool StartWorker(std::function<void(const AveragedPosition&)> done);
  bool WorkerRunning() const { return workerRunning_.load(); }
  // Waits for a worker (the frame's close waits, bounded, before it lets the thread go).
  void Join();

  bool Armed() const { return armed_.load(); }
  int Target() const { return target_.load(); }
  size_t SampleCount() const { return samples_.size(); }

 private:
  std::atomic<bool> ownArmed_{false};
  std::atomic<bool>& armed_;
  std::atomic<int> target_{0};
  std::atomic<double> maxDeviation_{3};
  std::atomic<int> fixCounter_{0};
  std::atomic<bool> workerRunning_{false};
  std::vector<PositionSample> samples_;
  std::thread worker_;
};
