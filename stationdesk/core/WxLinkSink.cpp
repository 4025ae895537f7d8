#include "stationdesk/core/WxLinkSink.h"

#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace {

// The writer takes plain payloads: bytes for the stream kinds, text for Log lines.
std::unique_ptr<platform::MessagePayload> WriterPayload(std::unique_ptr<LinkPayload> payload) {
  if (auto* bytes = dynamic_cast<PayloadOf<std::vector<uint8_t>>*>(payload.get()))
    return platform::MakePayload<std::vector<uint8_t>>(std::move(bytes->value));
  if (auto* text = dynamic_cast<PayloadOf<std::string>*>(payload.get()))
    return platform::MakePayload<std::string>(std::move(text->value));
  return nullptr;
}

}  // namespace

LinkMessage* LinkMessageOf(platform::Message& message) {
  return platform::PayloadValue<LinkMessage>(message.payload.get());
}

void WxLinkSink::SetTarget(LinkTarget target, const platform::MessageBridge::Target& bridge) {
  std::lock_guard lock(mutex_);
  targets_[target] = bridge;
}

void WxLinkSink::RemoveTarget(LinkTarget target) {
  {
    std::lock_guard lock(mutex_);
    targets_.erase(target);
  }
  if (target != LinkTarget::MainFrame) return;
  // Its queued texts go with it, and the next main frame is woken by the next text.
  std::lock_guard lock(outputMutex_);
  output_.clear();
  outputPosted_ = false;
}

void WxLinkSink::SetWriter(platform::ThreadQueue* writer) {
  std::lock_guard lock(mutex_);
  writer_ = writer;
}

bool WxLinkSink::FindTarget(LinkTarget target, platform::MessageBridge::Target& bridge) const {
  std::lock_guard lock(mutex_);
  auto found = targets_.find(target);
  if (found == targets_.end()) return false;
  bridge = found->second;
  return true;
}

bool WxLinkSink::PostToWriter(LinkMessage& message) {
  std::lock_guard lock(mutex_);
  if (!writer_) return false;
  return writer_->Post(message.id, static_cast<uintptr_t>(message.wParam),
                       WriterPayload(std::move(message.payload)));
}

// Texts are queued; only the first of a batch wakes the window thread.
bool WxLinkSink::PostOutput(LinkMessage& message) {
  std::string text;
  if (auto* owned = dynamic_cast<PayloadOf<std::string>*>(message.payload.get()))
    text = std::move(owned->value);
  {
    std::lock_guard lock(outputMutex_);
    output_.emplace_back(static_cast<int>(message.wParam), std::move(text));
    if (outputPosted_) return true;
    outputPosted_ = true;
  }
  platform::MessageBridge::Target bridge;
  LinkMessage wake = MakeLinkMessage(LinkTarget::MainFrame, WM_OUTPUT_TEXT, kOutputBatch);
  if (FindTarget(LinkTarget::MainFrame, bridge) &&
      bridge.Post(WM_OUTPUT_TEXT, static_cast<uintptr_t>(kOutputBatch),
                  platform::MakePayload<LinkMessage>(std::move(wake))))
    return true;
  std::lock_guard lock(outputMutex_);
  output_.clear();
  outputPosted_ = false;
  return false;
}

std::vector<std::pair<int, std::string>> WxLinkSink::TakeOutput() {
  std::lock_guard lock(outputMutex_);
  outputPosted_ = !output_.empty();
  return std::exchange(output_, {});
}

bool WxLinkSink::Post(LinkMessage message) {
  if (message.target == LinkTarget::Writer) return PostToWriter(message);
  if (message.target == LinkTarget::MainFrame && message.id == WM_OUTPUT_TEXT)
    return PostOutput(message);
  platform::MessageBridge::Target bridge;
  if (!FindTarget(message.target, bridge)) return false;
  uint32_t id = message.id;
  auto wParam = static_cast<uintptr_t>(message.wParam);
  return bridge.Post(id, wParam, platform::MakePayload<LinkMessage>(std::move(message)));
}

void WxLinkSink::Send(LinkMessage message) {
  SendForResult(std::move(message));
}

std::optional<intptr_t> WxLinkSink::SendForResult(LinkMessage message) {
  if (message.target == LinkTarget::Writer) {
    PostToWriter(message);
    return std::nullopt;
  }
  platform::MessageBridge::Target bridge;
  if (!FindTarget(message.target, bridge)) return std::nullopt;
  uint32_t id = message.id;
  auto wParam = static_cast<uintptr_t>(message.wParam);
  return bridge.Send(id, wParam, platform::MakePayload<LinkMessage>(std::move(message)),
                     kSendTimeoutMs);
}

bool WxLinkSink::WindowExists(LinkTarget target) const {
  std::lock_guard lock(mutex_);
  if (target == LinkTarget::Writer) return writer_ != nullptr;
  return targets_.count(target) != 0;
}

// A pane that goes may take a queued repaint with it: its successor starts with none queued.
void WxLinkSink::SetPaneTarget(WatchPane pane, const platform::MessageBridge::Target& bridge) {
  std::lock_guard lock(mutex_);
  panes_[pane] = bridge;
  repaintQueued_[static_cast<size_t>(pane)] = false;
}

void WxLinkSink::RemovePaneTarget(WatchPane pane) {
  std::lock_guard lock(mutex_);
  panes_.erase(pane);
  repaintQueued_[static_cast<size_t>(pane)] = false;
}

void WxLinkSink::SetPositionSummaryTarget(const platform::MessageBridge::Target* bridge) {
  std::lock_guard lock(mutex_);
  if (bridge)
    positionSummary_ = *bridge;
  else
    positionSummary_.reset();
}

// Called on the link threads: the pane repaints on its own thread when it takes the message.
void WxLinkSink::RepaintPane(WatchPane pane) {
  platform::MessageBridge::Target bridge;
  {
    std::lock_guard lock(mutex_);
    auto found = panes_.find(pane);
    if (found == panes_.end()) return;
    bridge = found->second;
  }
  if (repaintQueued_[static_cast<size_t>(pane)].exchange(true)) return;
  if (!bridge.Post(kRepaintPaneMessage)) repaintQueued_[static_cast<size_t>(pane)] = false;
}

void WxLinkSink::ShowMessageBox(const std::string& text) {
  // Shown on the window thread; the worker waits for the answer.
  platform::MessageBox(nullptr, text, "Stationdesk", platform::MB_OK);
}

void WxLinkSink::UpdatePositionSummary(const NmeaSolution& solution) {
  std::optional<platform::MessageBridge::Target> bridge;
  {
    std::lock_guard lock(mutex_);
    bridge = positionSummary_;
  }
  if (bridge)
    bridge->Post(kPositionSummaryMessage, 0, platform::MakePayload<NmeaSolution>(solution));
}
