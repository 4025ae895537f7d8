#include "stationdesk/core/download/DownloadQueue.h"

void DownloadQueue::Clear() {
  std::lock_guard lock(mutex_);
  names_.clear();
  offsets_.clear();
  index = 0;
}

void DownloadQueue::Append(std::string receiverName, uint32_t offset) {
  std::lock_guard lock(mutex_);
  names_.push_back(std::move(receiverName));
  offsets_.push_back(offset);
}

size_t DownloadQueue::Size() const {
  std::lock_guard lock(mutex_);
  return names_.size();
}

std::optional<std::string> DownloadQueue::NameAt(size_t at) const {
  std::lock_guard lock(mutex_);
  if (at >= names_.size()) return std::nullopt;
  return names_[at];
}

uint32_t DownloadQueue::TakeOffset(size_t at) {
  std::lock_guard lock(mutex_);
  if (at >= offsets_.size()) return 0;
  uint32_t offset = offsets_[at];
  offsets_[at] = 0;
  return offset;
}

bool DownloadQueue::AtLastEntry() const {
  std::lock_guard lock(mutex_);
  return index.load() + 1 >= names_.size();
}
