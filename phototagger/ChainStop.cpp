#include "phototagger/ChainStop.h"

#include "platform/Process.h"

void ChainStop::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  if (child_) child_->Terminate();
}

bool ChainStop::Stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

bool ChainStop::Watch(platform::Process& child) {
  std::lock_guard lock(mutex_);
  if (stopped_) {
    child.Terminate();
    return false;
  }
  child_ = &child;
  return true;
}

void ChainStop::Unwatch() {
  std::lock_guard lock(mutex_);
  child_ = nullptr;
}
