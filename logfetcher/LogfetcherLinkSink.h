#pragma once
// Logfetcher's way from the link, writer and worker threads to its windows and to the download
// writer. Nothing ever blocks here: a "sent" message is posted, and a box a thread asks for is
// shown later by the main dialog. The program has no console, so its output texts are dropped.

#include <map>
#include <mutex>

#include "platform/MessageBridge.h"
#include "platform/ThreadQueue.h"
#include "stationdesk/core/ILinkSink.h"

class LogfetcherLinkSink : public ILinkSink {
 public:
  static constexpr int kSendTimeoutMs = 5000;

  void SetTarget(LinkTarget target, const platform::MessageBridge::Target& bridge);
  void RemoveTarget(LinkTarget target);
  void SetWriter(platform::ThreadQueue* writer);

  bool Post(LinkMessage message) override;
  void Send(LinkMessage message) override;
  bool WindowExists(LinkTarget target) const override;
  void RepaintPane(WatchPane) override {}
  // Posted to the main dialog as WM_THREAD_MESSAGE_BOX; the calling thread goes on at once.
  void ShowMessageBox(const std::string& text) override;
  void UpdatePositionSummary(const NmeaSolution&) override {}

  // The LinkMessage inside a bridge message that this sink posted.
  static LinkMessage* MessageOf(platform::Message& message);

 private:
  bool PostToWriter(LinkMessage& message);
  bool FindTarget(LinkTarget target, platform::MessageBridge::Target& bridge) const;

  mutable std::mutex mutex_;
  std::map<LinkTarget, platform::MessageBridge::Target> targets_;
  platform::ThreadQueue* writer_ = nullptr;
};
