#pragma once
// The one record of a download run that the window thread, the data thread, the connection
// worker and the file-writer thread share. Every scalar is read and written whole.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class DownloadState {
 public:
  std::atomic<bool> runActive{false};
  std::atomic<bool> transferActive{false};
  std::atomic<uint64_t> lastBlockTick{0};
  std::atomic<uint32_t> expectedOffset{0};
  std::atomic<uint32_t> resumeThirdArgument{0};
  std::atomic<uint64_t> lastRetryTick{0};
  std::atomic<uint64_t> lastStopTick{0};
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
  mutable std::mutex mutex_;
  std::string pendingResumeCommand_;
  bool sentForRetry_ = false;
};
