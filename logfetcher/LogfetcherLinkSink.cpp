#include "logfetcher/LogfetcherLinkSink.h"

#include <string>
#include <vector>

#include "logfetcher/LogfetcherMessages.h"

namespace {

// The writer takes plain payloads: bytes of a block, text of a begin line.
std::unique_ptr<platform::MessagePayload> WriterPayload(std::unique_ptr<LinkPayload> payload) {
  if (auto* bytes = dynamic_cast<PayloadOf<std::vector<uint8_t>>*>(payload.get()))
    return platform::MakePayload<std::vector<uint8_t>>(std::move(bytes->value));
  if (auto* text = dynamic_cast<PayloadOf<std::string>*>(payload.get()))
    return platform::MakePayload<std::string>(std::move(text->value));
  return nullptr;
}

}  // namespace

LinkMessage* LogfetcherLinkSink::MessageOf(platform::Message& message) {
  return platform::PayloadValue<LinkMessage>(message.payload.get());
}

void LogfetcherLinkSink::SetTarget(LinkTarget target,
                                   const platform::MessageBridge::Target& bridge) {
  std::lock_guard lock(mutex_);
  targets_[target] = bridge;
}

void LogfetcherLinkSink::RemoveTarget(LinkTarget target) {
  std::lock_guard lock(mutex_);
  targets_.erase(target);
}

void LogfetcherLinkSink::SetWriter(platform::ThreadQueue* writer) {
  std::lock_guard lock(mutex_);
  writer_ = writer;
}

bool LogfetcherLinkSink::FindTarget(LinkTarget target,
                                    platform::MessageBridge::Target& bridge) const {
  std::lock_guard lock(mutex_);
  auto found = targets_.find(target);
  if (found == targets_.end()) return false;
  bridge = found->second;
  return true;
}

bool LogfetcherLinkSink::PostToWriter(LinkMessage& message) {
  std::lock_guard lock(mutex_);
  if (!writer_) return false;
  return writer_->Post(message.id, static_cast<uintptr_t>(message.wParam),
                       WriterPayload(std::move(message.payload)));
}

bool LogfetcherLinkSink::Post(LinkMessage message) {
  if (message.id == WM_OUTPUT_TEXT) return true;
  if (message.target == LinkTarget::Writer) return PostToWriter(message);
  platform::MessageBridge::Target bridge;
  if (!FindTarget(message.target, bridge)) return false;
  uint32_t id = message.id;
  auto wParam = static_cast<uintptr_t>(message.wParam);
  return bridge.Post(id, wParam, platform::MakePayload<LinkMessage>(std::move(message)));
}

// A sender that waited here could stall a stop that the window thread is waiting for; only a
// message that points at the sender's own data must wait (bounded) until it was handled.
void LogfetcherLinkSink::Send(LinkMessage message) {
  if (!message.shared || message.target == LinkTarget::Writer) {
    Post(std::move(message));
    return;
  }
  platform::MessageBridge::Target bridge;
  if (!FindTarget(message.target, bridge)) return;
  uint32_t id = message.id;
  auto wParam = static_cast<uintptr_t>(message.wParam);
  bridge.Send(id, wParam, platform::MakePayload<LinkMessage>(std::move(message)), kSendTimeoutMs);
}

bool LogfetcherLinkSink::WindowExists(LinkTarget target) const {
  std::lock_guard lock(mutex_);
  if (target == LinkTarget::Writer) return writer_ != nullptr;
  return targets_.count(target) != 0;
}

void LogfetcherLinkSink::ShowMessageBox(const std::string& text) {
  LinkMessage message = MakeLinkMessage(LinkTarget::MainFrame, WM_THREAD_MESSAGE_BOX);
  message.payload = MakePayload(text);
  Post(std::move(message));
}
