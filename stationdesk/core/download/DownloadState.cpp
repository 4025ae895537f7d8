#include "stationdesk/core/download/DownloadState.h"

namespace {

uint64_t ElapsedSince(uint64_t since, uint64_t now) {
  return now > since ? now - since : 0;
}

}  // namespace

void DownloadState::SetResume(std::string command) {
  resumeCommand = std::move(command);
  resumeSent = false;
}

std::string DownloadState::TakeResumeToSend() {
  if (resumeSent || resumeCommand.empty()) return {};
  resumeSent = true;
  return resumeCommand;
}

void DownloadState::ClearResume() {
  resumeCommand.clear();
  resumeSent = false;
}

void DownloadState::NoteRequest(uint64_t now) {
  requestTick = now;
  awaitingBegin = true;
}

void DownloadState::SetSentRequest(std::string command, uint64_t now) {
  resumeCommand = std::move(command);
  resumeSent = true;
  NoteRequest(now);
}

WatchdogRetry WatchdogDecision(const DownloadState& run, uint64_t now) {
  if (!run.runActive) return WatchdogRetry::None;
  if (run.transferActive)
    return ElapsedSince(run.lastBlockTick, now) > kBlockTimeoutMs ? WatchdogRetry::SilentTransfer
                                                                  : WatchdogRetry::None;
  if (run.awaitingBegin && ElapsedSince(run.requestTick, now) > kBeginTimeoutMs)
    return WatchdogRetry::UnansweredRequest;
  return WatchdogRetry::None;
}
