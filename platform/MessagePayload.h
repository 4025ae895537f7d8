#pragma once
// The owned data that travels with a thread or window message: the heap copy a sender posts,
// freed by whoever holds it last, so no message can leak or free it twice.

#include <cstdint>
#include <memory>
#include <utility>

namespace platform {

class MessagePayload {
 public:
  virtual ~MessagePayload() = default;
};

// Any value as a payload: MakePayload<std::vector<uint8_t>>(bytes), then PayloadValue<...>(p).
template <typename T>
class ValuePayload : public MessagePayload {
 public:
  template <typename... Args>
  explicit ValuePayload(Args&&... args) : value(std::forward<Args>(args)...) {}
  T value;
};

template <typename T, typename... Args>
std::unique_ptr<MessagePayload> MakePayload(Args&&... args) {
  return std::make_unique<ValuePayload<T>>(std::forward<Args>(args)...);
}

// The value inside a payload made by MakePayload<T>; nullptr when it is empty or of another type.
template <typename T>
T* PayloadValue(MessagePayload* payload) {
  auto* typed = dynamic_cast<ValuePayload<T>*>(payload);
  return typed ? &typed->value : nullptr;
}

// One message: its id and wParam, and the payload that goes with it.
struct Message {
  uint32_t id = 0;
  uintptr_t wParam = 0;
  std::unique_ptr<MessagePayload> payload;
};

}  // namespace platform
