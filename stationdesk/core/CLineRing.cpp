#include "stationdesk/core/CLineRing.h"

#include <algorithm>

CLineRing::CLineRing() : slots_(kSlots), lengths_(kSlots, 0) {}

void CLineRing::Store(std::span<const uint8_t> line) {
  size_t length = std::min(line.size(), kSlotSize);
  bool wrapped = false;
  {
    std::lock_guard lock(mutex_);
    size_t slot = written_ % kSlots;
    std::copy_n(line.begin(), length, slots_[slot].begin());
    lengths_[slot] = static_cast<uint16_t>(length);
    ++written_;
    wrapped = slot == kSlots - 1;
  }
  if (wrapped) ringWrapped_.Set();
  if (!lineSignalled_.exchange(true)) lineAvailable_.Set();
}

void CLineRing::ResetLineAvailable() {
  lineAvailable_.Reset();
  lineSignalled_ = false;
}

std::string CLineRing::CollectLines() {
  std::string text;
  std::lock_guard lock(mutex_);
  uint64_t pending = written_ - collected_;
  if (pending > kSlots) {
    lost_ += pending - kSlots;
    collected_ = written_ - kSlots;
    pending = kSlots;
  }
  text.reserve(static_cast<size_t>(pending) * 80);
  for (; collected_ < written_; ++collected_) {
    size_t slot = collected_ % kSlots;
    text.append(reinterpret_cast<const char*>(slots_[slot].data()), lengths_[slot]);
  }
  ringWrapped_.Reset();
  return text;
}

void CLineRing::Clear() {
  std::lock_guard lock(mutex_);
  written_ = 0;
  collected_ = 0;
  std::fill(lengths_.begin(), lengths_.end(), 0);
  ringWrapped_.Reset();
}

bool CLineRing::AllCollected() const {
  std::lock_guard lock(mutex_);
  return collected_ == written_;
}

uint64_t CLineRing::StoredLines() const {
  std::lock_guard lock(mutex_);
  return written_;
}

uint64_t CLineRing::LostLines() const {
  std::lock_guard lock(mutex_);
  return lost_;
}
