#pragma once
// For a condition that nothing signals (a flag, a count another thread keeps): asks it again
// and again until it holds or the generous time is up; true when it holds. A condition that a
// condition variable or an event signals is waited on through them instead.

#include <chrono>
#include <functional>
#include <thread>

inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    std::this_thread::yield();
  }
  return true;
}
