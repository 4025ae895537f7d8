#pragma once
// The ring of 10000 complete text lines between a link's worker (which stores) and the data
// thread (which collects). A worker that laps the collector loses the oldest lines, never a
// torn one.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/ManualResetEvent.h"

class CLineRing {
 public:
  static constexpr size_t kSlots = 10000;
  static constexpr size_t kSlotSize = 256;

  CLineRing();

  // Worker side: one complete line, at most 256 bytes (longer input is cut).
  void Store(std::span<const uint8_t> line);

  // Data thread side: every line stored since the last collection, oldest first, as one text.
  std::string CollectLines();

  void Clear();
  bool AllCollected() const;
  // Every line stored since the last clear, collected or not.
  uint64_t StoredLines() const;
  uint64_t LostLines() const;

  // LineAvailableEvent: set when a line was stored.
  const platform::ManualResetEvent& LineAvailableEvent() const { return lineAvailable_; }
  void ResetLineAvailable();
  const platform::ManualResetEvent& RingWrappedEvent() const { return ringWrapped_; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::array<uint8_t, kSlotSize>> slots_;
  std::vector<uint16_t> lengths_;
  uint64_t written_ = 0;
  uint64_t collected_ = 0;
  uint64_t lost_ = 0;
  // Mirrors the event so that the worker sets it once per burst, not once per line.
  std::atomic<bool> lineSignalled_{false};
  platform::ManualResetEvent lineAvailable_;
  platform::ManualResetEvent ringWrapped_;
};
