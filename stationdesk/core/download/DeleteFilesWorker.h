#pragma once
// DeleteFilesThreadProc: deletes files on the receiver one by one, each after the echo of the
// one before, reporting its progress; setting DeleteIdle from outside ends it after the
// current file.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "stationdesk/core/download/DownloadContext.h"

struct DeleteFilesTiming {
  int startDelayMs = 2000;
  int echoWaitMs = 150000;
  int pollMs = 100;
};

class DeleteFilesWorker {
 public:
  using Timing = DeleteFilesTiming;

  DeleteFilesWorker(DownloadContext context, std::atomic<bool>& deleteIdle, Timing timing = {});
  ~DeleteFilesWorker();
  DeleteFilesWorker(const DeleteFilesWorker&) = delete;
  DeleteFilesWorker& operator=(const DeleteFilesWorker&) = delete;

  // Starts a deletion (a finished earlier one is joined first).
  void Start(std::vector<std::string> receiverNames);
  void Join();

 private:
  void Run(std::vector<std::string> names);
  // The echo came, or the link went, or the wait ran out.
  void WaitForEcho();

  DownloadContext context_;
  std::atomic<bool>& deleteIdle_;
  Timing timing_;
  std::thread thread_;
};
