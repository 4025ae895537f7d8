#include "platform/MessageBridge.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/thread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// One message on its way. Shared by the event and a waiting sender: whichever lets go last
// frees it and its payload.
struct Delivery {
  enum class State { Queued, Running, Done, Abandoned };

  Message message;
  bool awaited = false;
  std::mutex mutex;
  std::condition_variable finished;
  State state = State::Queued;
  intptr_t result = 0;
};

class BridgeEvent : public wxEvent {
 public:
  BridgeEvent(wxEventType type, std::shared_ptr<Delivery> delivery)
      : wxEvent(0, type), delivery_(std::move(delivery)) {}
  wxEvent* Clone() const override { return new BridgeEvent(*this); }
  const std::shared_ptr<Delivery>& GetDelivery() const { return delivery_; }

 private:
  std::shared_ptr<Delivery> delivery_;
};

wxDEFINE_EVENT(EVT_BRIDGE_MESSAGE, BridgeEvent);

}  // namespace

// The window as workers see it: null once the bridge is gone.
struct MessageBridge::Target::Core {
  std::mutex mutex;
  wxEvtHandler* window = nullptr;
  std::function<intptr_t(Message&)> dispatch;  // window thread only
  std::vector<std::weak_ptr<Delivery>> waitingSenders;

  bool Queue(const std::shared_ptr<Delivery>& delivery) {
    std::lock_guard lock(mutex);
    if (!window) return false;
    if (delivery->awaited) {
      std::erase_if(waitingSenders, [](const auto& sender) { return sender.expired(); });
      waitingSenders.push_back(delivery);
    }
    wxQueueEvent(window, new BridgeEvent(EVT_BRIDGE_MESSAGE, delivery));
    return true;
  }

  // The window is going: nobody will handle what is queued, so no sender waits for it.
  void Close() {
    std::vector<std::weak_ptr<Delivery>> senders;
    {
      std::lock_guard lock(mutex);
      window = nullptr;
      dispatch = nullptr;
      senders.swap(waitingSenders);
    }
    for (const auto& sender : senders) {
      if (const std::shared_ptr<Delivery> delivery = sender.lock()) {
        {
          std::lock_guard lock(delivery->mutex);
          if (delivery->state == Delivery::State::Queued)
            delivery->state = Delivery::State::Abandoned;
        }
        delivery->finished.notify_all();
      }
    }
  }
};

bool MessageBridge::Target::Post(uint32_t id, uintptr_t wParam,
                                 std::unique_ptr<MessagePayload> payload) const {
  if (!core_) return false;
  auto delivery = std::make_shared<Delivery>();
  delivery->message = Message{id, wParam, std::move(payload)};
  return core_->Queue(delivery);
}

std::optional<intptr_t> MessageBridge::Target::Send(uint32_t id, uintptr_t wParam,
                                                    std::unique_ptr<MessagePayload> payload,
                                                    int timeoutMs) const {
  if (!core_) return std::nullopt;
  if (wxIsMainThread()) {
    {
      std::lock_guard lock(core_->mutex);
      if (!core_->window) return std::nullopt;
    }
    Message message{id, wParam, std::move(payload)};
    return core_->dispatch(message);
  }
  auto delivery = std::make_shared<Delivery>();
  delivery->message = Message{id, wParam, std::move(payload)};
  delivery->awaited = true;
  if (!core_->Queue(delivery)) return std::nullopt;

  std::unique_lock lock(delivery->mutex);
  const auto over = [&] {
    return delivery->state == Delivery::State::Done ||
           delivery->state == Delivery::State::Abandoned;
  };
  if (timeoutMs < 0) {
    delivery->finished.wait(lock, over);
  } else if (!delivery->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), over)) {
    // Not reached yet: the window drops it. Running: it finishes on its own; the payload stays
    // with the delivery either way, so nothing here is freed under the handler's feet.
    if (delivery->state == Delivery::State::Queued) delivery->state = Delivery::State::Abandoned;
    return std::nullopt;
  }
  if (delivery->state == Delivery::State::Abandoned) return std::nullopt;
  return delivery->result;
}

MessageBridge::MessageBridge(wxEvtHandler& window)
    : window_(window), target_(std::make_shared<Target::Core>()) {
  target_.core_->window = &window;
  target_.core_->dispatch = [this](Message& message) { return Dispatch(message); };
  window_.Bind(EVT_BRIDGE_MESSAGE, &MessageBridge::OnEvent, this);
}

void MessageBridge::OnEvent(wxEvent& event) {
  const std::shared_ptr<Delivery>& delivery = static_cast<BridgeEvent&>(event).GetDelivery();
  if (!delivery->awaited) {
    Dispatch(delivery->message);
    return;
  }
  {
    std::lock_guard lock(delivery->mutex);
    if (delivery->state == Delivery::State::Abandoned) return;
    delivery->state = Delivery::State::Running;
  }
  const intptr_t result = Dispatch(delivery->message);
  {
    std::lock_guard lock(delivery->mutex);
    delivery->result = result;
    delivery->state = Delivery::State::Done;
  }
  delivery->finished.notify_all();
}

MessageBridge::~MessageBridge() {
  target_.core_->Close();
  // Events still queued for the window are deleted with it, payloads and all.
  window_.Unbind(EVT_BRIDGE_MESSAGE, &MessageBridge::OnEvent, this);
}

void MessageBridge::Register(uint32_t id, Handler handler) {
  handlers_[id] = std::move(handler);
}

intptr_t MessageBridge::Dispatch(Message& message) {
  const auto found = handlers_.find(message.id);
  return found == handlers_.end() ? 0 : found->second(message);
}

}  // namespace platform
