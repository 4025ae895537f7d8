#pragma once
// Window messages between threads: any thread posts (message id, wParam, owned payload) to a
// window, or sends and waits for the handler's result with a time-out; the window dispatches by
// message id on its own thread, as a message map does.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/MessagePayload.h"

class wxEvent;
class wxEvtHandler;

namespace platform {

class MessageBridge {
 public:
  // Runs on the window thread; may take the payload out of the message to keep it.
  using Handler = std::function<intptr_t(Message& message)>;

  // What a worker keeps to reach the window: posts and sends are refused (and their payloads
  // freed) once the bridge is gone, so a worker can never reach a destroyed window.
  class Target {
   public:
    Target() = default;
    bool Post(uint32_t id, uintptr_t wParam = 0,
              std::unique_ptr<MessagePayload> payload = nullptr) const;
    // From the window thread the handler runs at once. From another thread: waits up to
    // timeoutMs (-1: no limit) for the window thread to handle it; nullopt on time-out, when
    // refused, or when the bridge goes meanwhile (the wait ends then). A message whose sender
    // gave up before the window reached it is dropped unhandled.
    std::optional<intptr_t> Send(uint32_t id, uintptr_t wParam,
                                 std::unique_ptr<MessagePayload> payload, int timeoutMs) const;

   private:
    friend class MessageBridge;
    struct Core;
    explicit Target(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    std::shared_ptr<Core> core_;
  };

  // Binds to the window (or any event handler). Create and destroy it on the window thread,
  // before the window is destroyed (a member of the window is).
  explicit MessageBridge(wxEvtHandler& window);
  ~MessageBridge();
  MessageBridge(const MessageBridge&) = delete;
  MessageBridge& operator=(const MessageBridge&) = delete;

  // One handler per id; a message without one is dropped and sends give 0.
  void Register(uint32_t id, Handler handler);

  const Target& GetTarget() const { return target_; }
  bool Post(uint32_t id, uintptr_t wParam = 0,
            std::unique_ptr<MessagePayload> payload = nullptr) const {
    return target_.Post(id, wParam, std::move(payload));
  }
  std::optional<intptr_t> Send(uint32_t id, uintptr_t wParam,
                               std::unique_ptr<MessagePayload> payload, int timeoutMs) const {
    return target_.Send(id, wParam, std::move(payload), timeoutMs);
  }

 private:
  void OnEvent(wxEvent& event);
  intptr_t Dispatch(Message& message);

  wxEvtHandler& window_;
  std::unordered_map<uint32_t, Handler> handlers_;
  Target target_;
};

}  // namespace platform
