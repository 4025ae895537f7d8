#pragma once
// The one record of a download run that the window thread, the data thread, the connection
// worker and the file-writer thread share. Every scalar is read and written whole; the run
// itself has one writer per field.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class DownloadState {
 public:
  // The run is started and stopped by the window thread only. The writer thread ends it at the
  // end line of the last queued file (Logfetcher) by naming the run it ended, so a run the
  // window starts later is never ended by it.
  void StartRun();
  void StopRun();
  void EndRunAtLastFile();
  bool RunActive() const;

  std::atomic<bool> transferActive{false};
  std::atomic<uint64_t> lastBlockTick{0};
  std::atomic<uint32_t> expectedOffset{0};
  std::atomic<bool> resendPending{false};
  // A download command went out and no begin line has answered it yet; the data thread's
  // watchdog retries when the receiver stays silent.
  std::atomic<bool> awaitingBegin{false};
  std::atomic<uint64_t> requestTick{0};

  // The resume command goes out once per retry, on the first stop echo after it.
  void SetPendingResume(std::string command);
  // Re-arms the pending command for one more stop echo (a new retry).
  void RearmPendingResume();
  // The command to send now, once; empty when none is due.
  std::string TakeResumeToSend();
  void ClearPendingResume();
  // A download command the dialog just sent: it is sent again only after a retry.
  void SetSentRequest(std::string command, uint64_t now);
  std::string PendingResume() const;

  // A download command was sent (or is about to be): the begin time-out starts.
  void NoteRequest(uint64_t now);

 private:
  std::atomic<uint32_t> currentRun_{0};  // 0: no run
  std::atomic<uint32_t> endedRun_{0};
  uint32_t lastRunNumber_ = 0;  // window thread only

  mutable std::mutex mutex_;
  std::string pendingResumeCommand_;
  bool sentForRetry_ = false;
};
