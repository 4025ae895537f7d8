#include "stationdesk/core/download/DownloadState.h"

void DownloadState::StartRun() {
  if (++lastRunNumber_ == 0) ++lastRunNumber_;
  currentRun_ = lastRunNumber_;
}

void DownloadState::StopRun() {
  currentRun_ = 0;
}

void DownloadState::EndRunAtLastFile() {
  endedRun_ = currentRun_.load();
}

bool DownloadState::RunActive() const {
  const uint32_t run = currentRun_.load();
  return run != 0 && run != endedRun_.load();
}

void DownloadState::SetPendingResume(std::string command) {
  std::lock_guard lock(mutex_);
  pendingResumeCommand_ = std::move(command);
  sentForRetry_ = false;
  resendPending = !pendingResumeCommand_.empty();
}

void DownloadState::RearmPendingResume() {
  std::lock_guard lock(mutex_);
  sentForRetry_ = false;
}

std::string DownloadState::TakeResumeToSend() {
  std::lock_guard lock(mutex_);
  if (!resendPending.load() || sentForRetry_ || pendingResumeCommand_.empty()) return {};
  sentForRetry_ = true;
  return pendingResumeCommand_;
}

void DownloadState::ClearPendingResume() {
  std::lock_guard lock(mutex_);
  pendingResumeCommand_.clear();
  sentForRetry_ = false;
  resendPending = false;
}

std::string DownloadState::PendingResume() const {
  std::lock_guard lock(mutex_);
  return pendingResumeCommand_;
}

void DownloadState::NoteRequest(uint64_t now) {
  requestTick = now;
  awaitingBegin = true;
}

void DownloadState::SetSentRequest(std::string command, uint64_t now) {
  {
    std::lock_guard lock(mutex_);
    pendingResumeCommand_ = std::move(command);
    sentForRetry_ = true;
    resendPending = true;
  }
  NoteRequest(now);
}
