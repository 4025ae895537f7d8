#pragma once
// For a condition that nothing signals (a flag, a count another thread keeps): asks it again
// every millisecond until it holds or the generous time is up; true when it holds. A condition
// that a condition variable or an event signals is waited on through them instead. Asking in a
// tight loop would take a core from the threads the condition waits on.

#include <chrono>
#include <functional>
#include <thread>

inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
