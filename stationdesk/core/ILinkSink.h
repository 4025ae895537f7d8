#pragma once
// The one place where link threads meet windows: messages with their fixed numbers and an owned
// payload. The window layer binds it to the message bridge; tests record the messages.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "stationdesk/core/LinkMessages.h"
#include "stationdesk/core/SatelliteTable.h"

struct LinkPayload {
  virtual ~LinkPayload() = default;
};

template <class T>
struct PayloadOf final : LinkPayload {
  explicit PayloadOf(T v) : value(std::move(v)) {}
  T value;
};

template <class T>
std::unique_ptr<LinkPayload> MakePayload(T value) {
  return std::make_unique<PayloadOf<T>>(std::move(value));
}

struct LinkMessage {
  LinkTarget target = LinkTarget::MainFrame;
  unsigned id = 0;
  int64_t wParam = 0;
  int64_t lParam = 0;
  // Posted messages: the receiver owns the payload.
  std::unique_ptr<LinkPayload> payload;
  // Sent messages: the address of data the sender keeps while the receiver handles it. Sent
  // texts (WM_OUTPUT_TEXT kinds 0, 1, 2 and WM_LINK_STATUS -1) point to a UTF-8 std::string;
  // posted texts are a std::string payload; records for the writer a std::vector<uint8_t>.
  const void* shared = nullptr;

  template <class T>
  const T* PayloadAs() const {
    auto* typed = dynamic_cast<const PayloadOf<T>*>(payload.get());
    return typed ? &typed->value : nullptr;
  }
};

inline LinkMessage MakeLinkMessage(LinkTarget target, unsigned id, int64_t wParam = 0,
                                   int64_t lParam = 0) {
  LinkMessage message;
  message.target = target;
  message.id = id;
  message.wParam = wParam;
  message.lParam = lParam;
  return message;
}

class ILinkSink {
 public:
  virtual ~ILinkSink() = default;
  // Never blocks. False when the receiver is gone; the payload is then freed here.
  virtual bool Post(LinkMessage message) = 0;
  // Returns once the receiver has handled the message, or after the bridge's bounded wait. The
  // bridge keeps serving the window thread's own waits meanwhile, so a stop never stalls on it.
  virtual void Send(LinkMessage message) = 0;
  // "If its window exists": replies for a closed dialog are dropped by the caller.
  virtual bool WindowExists(LinkTarget target) const = 0;
  // Invalidates a watch pane so that it repaints on the window thread.
  virtual void RepaintPane(WatchPane pane) = 0;
  // A modal OK box, shown on behalf of a link thread.
  virtual void ShowMessageBox(const std::string& text) = 0;
  // The position summary takes a copy of the solution after every GGA and VTG.
  virtual void UpdatePositionSummary(const NmeaSolution& solution) = 0;
};
