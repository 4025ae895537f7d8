#pragma once
// The download run as its one owner, the file-writer thread, keeps it: a plain value that no
// other thread reads or writes. The window thread tells the owner what it did, and the data
// thread's watchdog asks it, through the writer's messages.

#include <cstdint>
#include <string>

// A transfer that sends no block for this long has stalled.
inline constexpr uint64_t kBlockTimeoutMs = 3000;
// The receiver answers a download command within a second; one that stays unanswered for this
// long is retried.
inline constexpr uint64_t kBeginTimeoutMs = 10000;

struct DownloadState {
  // The window's run, as the owner heard of it; runs are counted by their start messages, as
  // the window counts those it posted, so both name a run by the same number.
  bool runActive = false;
  uint32_t run = 0;
  bool transferActive = false;
  uint64_t lastBlockTick = 0;
  // A download command went out and no begin line has answered it yet.
  bool awaitingBegin = false;
  uint64_t requestTick = 0;
  // The command to send again after a retry, once, on the first stop echo after it.
  std::string resumeCommand;
  bool resumeSent = false;

  // A resume the writer decided on: it goes out at the next stop echo.
  void SetResume(std::string command);
  // One more stop echo may send the resume (a new retry).
  void RearmResume() { resumeSent = false; }
  // The command to send now, once; empty when none is due.
  std::string TakeResumeToSend();
  void ClearResume();
  // A download command went out at `now`: the begin time-out starts.
  void NoteRequest(uint64_t now);
  // The window's command: it is sent again only after a retry.
  void SetSentRequest(std::string command, uint64_t now);
};

enum class WatchdogRetry { None, SilentTransfer, UnansweredRequest };

// The watchdog's decision on a tick taken at `now`: a transfer that has sent no block for
// kBlockTimeoutMs, or a request unanswered for kBeginTimeoutMs, is retried. A tick older than
// the last block or request the owner has seen counts as no time passed.
WatchdogRetry WatchdogDecision(const DownloadState& run, uint64_t now);
