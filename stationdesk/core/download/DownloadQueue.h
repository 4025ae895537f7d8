#pragma once
// The download run's queue: the window thread fills and advances it, the file-writer thread
// reads the queued name and the current file's size while it reports.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DownloadQueue {
 public:
  void Clear();
  void Append(std::string receiverName, uint32_t offset);
  size_t Size() const;
  std::optional<std::string> NameAt(size_t index) const;
  // The offset of an entry, which is then zeroed (an offset is used for the first command only).
  uint32_t TakeOffset(size_t index);
  // The receiver name at queueIndex while it lies inside the queue.
  std::optional<std::string> CurrentName() const { return NameAt(index.load()); }
  // The current file is the last queued one.
  bool AtLastEntry() const;

  std::atomic<size_t> index{0};
  std::atomic<uint32_t> currentFileSize{0};

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
  std::vector<uint32_t> offsets_;
};
