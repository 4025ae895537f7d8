#pragma once
// The download run's queue: the window thread fills and advances it, the file-writer thread
// reads the queued name and the current file's size while it reports, and the connection
// worker reads which file may begin.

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

  // The window's run is on. Only the window thread sets it. It is shared because the
  // connection worker's begin check must decide before the blocks behind the line, without
  // waiting on another thread, and the watchdog ticks only during a run.
  void SetRunning(bool running) { running_ = running; }
  bool Running() const { return running_.load(); }

  std::atomic<size_t> index{0};
  std::atomic<uint32_t> currentFileSize{0};

 private:
  std::atomic<bool> running_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
  std::vector<uint32_t> offsets_;
};
