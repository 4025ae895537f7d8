#pragma once
// Logfetcher's link thread, in place of Stationdesk's data thread: it opens the serial link at
// the bring-up's rate while the connect request is set, hands every received line to the
// bring-up or to the download, and runs the download's watchdog.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "logfetcher/BringUpReplies.h"
#include "platform/ManualResetEvent.h"

namespace platform {
class Clock;
}
class CSerialConnection;
class ILinkSink;
struct BringUpState;

struct DownloadLinkContext {
  CSerialConnection* serial = nullptr;
  BringUpState* bringUp = nullptr;
  platform::ManualResetEvent* connectRequest = nullptr;
  // Held while the link is opened here or stopped by the dialog, so that a stop never races an
  // open that would bring the link back at the old rate.
  std::mutex* linkMutex = nullptr;
  ILinkSink* sink = nullptr;
  const platform::Clock* clock = nullptr;
  // The download's share of the lines: true when the line was one of its replies.
  std::function<bool(std::string_view line)> downloadLine;
  std::function<void()> watchdog;
};

class CDownloadLinkThread {
 public:
  static constexpr int kCycleWaitMs = 100;
  static constexpr int kOpenFailureReports = 10;

  explicit CDownloadLinkThread(DownloadLinkContext context);
  ~CDownloadLinkThread();
  CDownloadLinkThread(const CDownloadLinkThread&) = delete;
  CDownloadLinkThread& operator=(const CDownloadLinkThread&) = delete;

  void Start();
  // Ends the thread after its current cycle; every wait in a cycle is bounded.
  void Stop();
  // One cycle of DownloadLinkThreadProc.
  void RunCycle();

 private:
  void DownloadLinkThreadProc();
  bool ServeLink(std::string& text);
  void CountOpenFailure();
  void HandleLines(const std::string& text);
  void PostPortState();

  DownloadLinkContext context_;
  BringUpReplies replies_;
  int openFailures_ = kOpenFailureReports;
  platform::ManualResetEvent quit_;
  std::thread thread_;
};
