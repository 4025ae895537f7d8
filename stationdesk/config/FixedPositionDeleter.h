#pragma once
// Deletes the ticked stored base positions on a worker thread: one "delfixpos" per point, each
// sent after the receiver echoed the one before it (or after 2 s), then "saveposition".

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class ManualResetEvent;
}
class IConfigSender;

class FixedPositionDeleter {
 public:
  static constexpr int kEchoWaitMs = 2000;

  FixedPositionDeleter() = default;
  ~FixedPositionDeleter();
  FixedPositionDeleter(const FixedPositionDeleter&) = delete;
  FixedPositionDeleter& operator=(const FixedPositionDeleter&) = delete;

  // progress(total, done) after each point and done() at the end run on the worker; the window
  // posts them to itself. False while a run is still going.
  bool Start(std::vector<std::string> markIds, IConfigSender& sender,
             platform::ManualResetEvent& echo, std::function<void(int total, int done)> progress,
             std::function<void()> done);
  bool Running() const { return running_.load(); }
  // The frame's close waits for a run, so no worker outlives the link it sends on.
  void Join();

 private:
  std::atomic<bool> running_{false};
  std::thread worker_;
};
