#pragma once
// Logfetcher's way from the link, writer and worker threads to its windows: the shared routing,
// except that nothing ever blocks (a "sent" message is posted, and a box a thread asks for is
// shown later by the main dialog) and output texts are dropped, as the program has no console.

#include "stationdesk/core/WxLinkSink.h"

class LogfetcherLinkSink : public WxLinkSink {
 public:
  bool Post(LinkMessage message) override;
  void Send(LinkMessage message) override;
  // Posted to the main dialog as WM_THREAD_MESSAGE_BOX; the calling thread goes on at once.
  void ShowMessageBox(const std::string& text) override;
};
