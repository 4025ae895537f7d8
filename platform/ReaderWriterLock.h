#pragma once
// The slim reader/writer lock over the shared receiver state: one writer or many
// readers, taken through guards so no path leaves it held.

#include <mutex>
#include <shared_mutex>

namespace platform {

class ReaderWriterLock {
 public:
  ReaderWriterLock() = default;
  ReaderWriterLock(const ReaderWriterLock&) = delete;
  ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

  // Holds the exclusive side for its lifetime.
  class Exclusive {
   public:
    explicit Exclusive(ReaderWriterLock& lock) : lock_(lock.mutex_) {}

   private:
    std::unique_lock<std::shared_mutex> lock_;
  };

  // Holds the shared side for its lifetime.
  class Shared {
   public:
    explicit Shared(ReaderWriterLock& lock) : lock_(lock.mutex_) {}

   private:
    std::shared_lock<std::shared_mutex> lock_;
  };

 private:
  std::shared_mutex mutex_;
};

}  // namespace platform
