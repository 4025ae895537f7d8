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
  std::lock_guard lock(mutex_);
  targets_.erase(target);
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

bool WxLinkSink::Post(LinkMessage message) {
  if (message.target == LinkTarget::Writer) return PostToWriter(message);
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

void WxLinkSink::SetPaneTarget(WatchPane pane, const platform::MessageBridge::Target& bridge) {
  std::lock_guard lock(mutex_);
  panes_[pane] = bridge;
}

void WxLinkSink::RemovePaneTarget(WatchPane pane) {
  std::lock_guard lock(mutex_);
  panes_.erase(pane);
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
  bridge.Post(kRepaintPaneMessage);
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
