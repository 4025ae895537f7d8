#pragma once
// The way out of a running chain: Stop, from any thread, ends the child that runs (with its own
// children) and keeps the chain from starting another.

#include <mutex>

namespace platform {
class Process;
}

class ChainStop {
 public:
  void Stop();
  bool Stopped() const;

  // The chain's child from its start to the end of its wait; false (and the child ended) when
  // the chain was stopped already.
  bool Watch(platform::Process& child);
  void Unwatch();

 private:
  mutable std::mutex mutex_;
  bool stopped_ = false;
  platform::Process* child_ = nullptr;
};
