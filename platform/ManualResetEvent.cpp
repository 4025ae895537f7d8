#include "platform/ManualResetEvent.h"

#include <algorithm>
#include <chrono>

namespace platform {

// A thread in WaitForAny: every event it waits on pokes it when set.
struct ManualResetEvent::Waiter {
  std::mutex mutex;
  std::condition_variable poked;
  bool pending = false;
};

namespace {

std::chrono::steady_clock::time_point DeadlineAfter(int timeoutMs) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

}  // namespace

ManualResetEvent::ManualResetEvent(bool initiallySet) : set_(initiallySet) {}

void ManualResetEvent::Set() {
  std::vector<std::shared_ptr<Waiter>> toPoke;
  {
    std::lock_guard lock(mutex_);
    set_ = true;
    toPoke = waiters_;
    // Under the lock: a waiter that returns may destroy the event at once (events often live
    // on the waiter's stack), so nothing of it is touched after the unlock.
    changed_.notify_all();
  }
  // Poked outside our own lock: a waiter takes its own lock before asking events, never
  // while holding one of theirs, so the two orders cannot cross. The waiters are shared, so
  // they outlive the event.
  for (const auto& waiter : toPoke) {
    std::lock_guard lock(waiter->mutex);
    waiter->pending = true;
    waiter->poked.notify_all();
  }
}

void ManualResetEvent::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool ManualResetEvent::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool ManualResetEvent::Wait(int timeoutMs) const {
  std::unique_lock lock(mutex_);
  if (timeoutMs < 0) {
    changed_.wait(lock, [this] { return set_; });
    return true;
  }
  return changed_.wait_until(lock, DeadlineAfter(timeoutMs), [this] { return set_; });
}

void ManualResetEvent::AddWaiter(const std::shared_ptr<Waiter>& waiter) const {
  std::lock_guard lock(mutex_);
  waiters_.push_back(waiter);
}

void ManualResetEvent::RemoveWaiter(const std::shared_ptr<Waiter>& waiter) const {
  std::lock_guard lock(mutex_);
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

int ManualResetEvent::WaitForAny(const std::vector<const ManualResetEvent*>& events,
                                 int timeoutMs) {
  const auto firstSet = [&events]() -> int {
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i]->IsSet()) return static_cast<int>(i);
    }
    return kWaitTimeout;
  };
  if (const int index = firstSet(); index != kWaitTimeout || timeoutMs == 0) return index;

  const auto deadline = DeadlineAfter(std::max(timeoutMs, 0));
  auto waiter = std::make_shared<Waiter>();
  for (const ManualResetEvent* event : events) event->AddWaiter(waiter);
  int index = kWaitTimeout;
  for (;;) {
    // Registered before this check, so a Set after it leaves the waiter pending.
    index = firstSet();
    if (index != kWaitTimeout) break;
    std::unique_lock lock(waiter->mutex);
    if (!waiter->pending) {
      if (timeoutMs < 0) {
        waiter->poked.wait(lock, [&] { return waiter->pending; });
      } else if (!waiter->poked.wait_until(lock, deadline, [&] { return waiter->pending; })) {
        break;
      }
    }
    waiter->pending = false;
  }
  for (const ManualResetEvent* event : events) event->RemoveWaiter(waiter);
  // A last look: an event set just as the time ran out still counts.
  return index != kWaitTimeout ? index : firstSet();
}

}  // namespace platform
