#pragma once
// The link thread's side of the bring-up: the version and serial-configuration queries sent
// every 500 ms while they are awaited, and the receiver's answers to them.

#include <cstdint>
#include <functional>
#include <string_view>

#include "logfetcher/BringUpState.h"

class ILinkSink;

class BringUpReplies {
 public:
  static constexpr uint64_t kSendIntervalMs = 500;
  using SendFunction = std::function<bool(std::string_view bytes)>;

  BringUpReplies(BringUpState& state, ILinkSink& sink, SendFunction send);

  // Right after the link opened: the queries go out at once.
  void OnLinkOpened(uint64_t nowMs);
  // Every cycle while the link is up: the queries go out again after 500 ms.
  void OnCycle(uint64_t nowMs);
  // True when the line was an awaited answer of the bring-up.
  bool OnLine(std::string_view line);

 private:
  void MakeSends(uint64_t nowMs);
  void SendConfirmationQuery();
  void OnVersion(std::string_view line);

  BringUpState& state_;
  ILinkSink& sink_;
  SendFunction send_;
  uint64_t lastSendsMs_ = 0;
};
