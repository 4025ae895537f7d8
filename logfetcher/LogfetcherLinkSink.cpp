#include "logfetcher/LogfetcherLinkSink.h"

#include <string>

#include "logfetcher/LogfetcherMessages.h"

bool LogfetcherLinkSink::Post(LinkMessage message) {
  if (message.id == WM_OUTPUT_TEXT) return true;
  return WxLinkSink::Post(std::move(message));
}

// A sender that waited here could stall a stop that the window thread is waiting for; only a
// message that points at the sender's own data must wait (bounded) until it was handled.
void LogfetcherLinkSink::Send(LinkMessage message) {
  if (!message.shared || message.target == LinkTarget::Writer) {
    Post(std::move(message));
    return;
  }
  WxLinkSink::Send(std::move(message));
}

void LogfetcherLinkSink::ShowMessageBox(const std::string& text) {
  LinkMessage message = MakeLinkMessage(LinkTarget::MainFrame, WM_THREAD_MESSAGE_BOX);
  message.payload = MakePayload(text);
  Post(std::move(message));
}
