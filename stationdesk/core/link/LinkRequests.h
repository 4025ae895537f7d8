#pragma once
// The connect requests of the connection page and the application events the data thread
// serves, with the chosen replay path behind a lock.

#include <atomic>
#include <mutex>
#include <string>

#include "platform/ManualResetEvent.h"

struct LinkRequests {
  platform::ManualResetEvent appExitEvent;
  platform::ManualResetEvent dataThreadDoneEvent;
  platform::ManualResetEvent serialConnectRequest;
  platform::ManualResetEvent replayConnectRequest;
  // The application's run-requested flag.
  std::atomic<bool> runRequested{false};

  void SetReplayPath(std::string path) {
    std::lock_guard lock(mutex_);
    replayPath_ = std::move(path);
  }
  std::string ReplayPath() const {
    std::lock_guard lock(mutex_);
    return replayPath_;
  }

 private:
  mutable std::mutex mutex_;
  std::string replayPath_;
};
