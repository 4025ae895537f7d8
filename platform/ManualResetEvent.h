#pragma once
// The manual-reset event the link threads wait on: it stays set until reset, and a thread can
// wait for the first of several events, as the data thread does on its connect requests.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

inline constexpr int kWaitInfinite = -1;
inline constexpr int kWaitTimeout = -1;

class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initiallySet = false);
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;

  // True when the event is set within timeoutMs (kWaitInfinite waits for ever).
  bool Wait(int timeoutMs = kWaitInfinite) const;

  // The index of the first set event in list order, waiting up to timeoutMs for one;
  // kWaitTimeout when none was set in time.
  static int WaitForAny(const std::vector<const ManualResetEvent*>& events, int timeoutMs);

 private:
  struct Waiter;
  void AddWaiter(const std::shared_ptr<Waiter>& waiter) const;
  void RemoveWaiter(const std::shared_ptr<Waiter>& waiter) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::vector<std::shared_ptr<Waiter>> waiters_;
  bool set_;
};

}  // namespace platform
