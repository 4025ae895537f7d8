#pragma once
// The link threads' way to the windows and to the file-writer thread: each LinkMessage goes to
// the message bridge of its target window (wrapped whole, lParam included) or to the writer's
// queue. Targets come and go with their windows; a message for a missing one is dropped.

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBridge.h"
#include "platform/ThreadQueue.h"
#include "stationdesk/core/ILinkSink.h"

class WxLinkSink : public ILinkSink {
 public:
  static constexpr int kSendTimeoutMs = 5000;
  // Bridge messages of the panes' own: a repaint request, and the position summary's copy of
  // the solution record (an NmeaSolution payload).
  static constexpr uint32_t kRepaintPaneMessage = 0x7F01;
  // The wParam of the WM_OUTPUT_TEXT that stands for the queued texts (TakeOutput).
  static constexpr int kOutputBatch = -1;
  static constexpr uint32_t kPositionSummaryMessage = 0x7F02;

  void SetTarget(LinkTarget target, const platform::MessageBridge::Target& bridge);
  void RemoveTarget(LinkTarget target);
  void SetWriter(platform::ThreadQueue* writer);
  void SetPaneTarget(WatchPane pane, const platform::MessageBridge::Target& bridge);
  void RemovePaneTarget(WatchPane pane);
  void SetPositionSummaryTarget(const platform::MessageBridge::Target* bridge);

  bool Post(LinkMessage message) override;
  void Send(LinkMessage message) override;
  // Send with the handler's result; nothing when the target is missing or the wait ran out.
  std::optional<intptr_t> SendForResult(LinkMessage message);
  bool WindowExists(LinkTarget target) const override;
  void RepaintPane(WatchPane pane) override;
  // The pane took its repaint message: the next request posts again. Requests while one is
  // queued are one repaint.
  void RepaintTaken(WatchPane pane) { repaintQueued_[static_cast<size_t>(pane)] = false; }
  // The output texts for the main frame, in order, since the last take. The link threads post
  // one message for all the lines that arrive until a take finds none: while takes return texts
  // the window takes again at its own pace, so a stream of lines does not wake it line by line.
  std::vector<std::pair<int, std::string>> TakeOutput();
  void ShowMessageBox(const std::string& text) override;
  void UpdatePositionSummary(const NmeaSolution& solution) override;

 private:
  bool PostToWriter(LinkMessage& message);
  bool PostOutput(LinkMessage& message);
  bool FindTarget(LinkTarget target, platform::MessageBridge::Target& bridge) const;

  mutable std::mutex mutex_;
  std::map<LinkTarget, platform::MessageBridge::Target> targets_;
  std::map<WatchPane, platform::MessageBridge::Target> panes_;
  std::array<std::atomic<bool>, 7> repaintQueued_{};
  std::mutex outputMutex_;
  std::vector<std::pair<int, std::string>> output_;
  bool outputPosted_ = false;
  std::optional<platform::MessageBridge::Target> positionSummary_;
  platform::ThreadQueue* writer_ = nullptr;
};

// The LinkMessage inside a bridge message posted by WxLinkSink.
LinkMessage* LinkMessageOf(platform::Message& message);
