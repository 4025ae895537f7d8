#include "stationdesk/core/ReceiverState.h"

ReceiverIdentity ReceiverState::Identity() const {
  std::lock_guard lock(mutex_);
  return identity_;
}

void ReceiverState::SetIdentity(ReceiverIdentity identity) {
  std::lock_guard lock(mutex_);
  identity_ = std::move(identity);
  identified_ = !identity_[0].empty();
}

WifiSignalRecord ReceiverState::WifiSignal() const {
  std::lock_guard lock(mutex_);
  return wifiSignal_;
}

void ReceiverState::SetWifiSignal(const WifiSignalRecord& record) {
  std::lock_guard lock(mutex_);
  wifiSignal_ = record;
}
