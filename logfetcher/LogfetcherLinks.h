#pragma once
// Logfetcher's receiver link objects in one place: the bring-up state, the connect request, the
// serial connection with Logfetcher's options and the link thread. The window layer gives it the
// sink that reaches its windows.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "logfetcher/BringUpState.h"
#include "logfetcher/CDownloadLinkThread.h"
#include "logfetcher/IBringUpLink.h"
#include "platform/ManualResetEvent.h"
#include "stationdesk/core/CFrameDispatchTable.h"
#include "stationdesk/core/CSerialConnection.h"
#include "stationdesk/core/LinkContext.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/download/DownloadContext.h"

class LogfetcherLinks : public IBringUpLink, public IDownloadLink {
 public:
  LogfetcherLinks(ILinkSink& sink, const platform::Clock& clock);
  ~LogfetcherLinks() override;
  LogfetcherLinks(const LogfetcherLinks&) = delete;
  LogfetcherLinks& operator=(const LogfetcherLinks&) = delete;

  // The download's share of the link thread's lines, of the lines as the serial worker completes
  // them, and its watchdog. Call before Start.
  void SetDownload(std::function<bool(std::string_view)> downloadLine,
                   std::function<void(std::string_view)> lineFromLink,
                   std::function<void()> watchdog);
  void Start();
  // Ends the link thread and the serial worker, each within a bounded time.
  void Shutdown();

  void SetPortName(const std::string& portName) override;
  void RequestConnect() override { connectRequest.Set(); }
  void WithdrawConnect() override { connectRequest.Reset(); }
  void StopLink() override;
  bool Send(std::string_view bytes) override;
  void WaitForSend() override;

  bool LinkUp() const override { return bringUp.linkUp && serial_->IsOpen(); }
  CSerialConnection& Serial() { return *serial_; }

  BringUpState bringUp;
  ReceiverState state;
  RecordingFlags recording;
  CFrameDispatchTable frameTable;
  platform::ManualResetEvent connectRequest;

 private:
  LinkContext SerialContext();

  ILinkSink& sink_;
  const platform::Clock& clock_;
  std::mutex linkMutex_;
  std::unique_ptr<CSerialConnection> serial_;
  std::function<bool(std::string_view)> downloadLine_;
  std::function<void(std::string_view)> lineFromLink_;
  std::function<void()> watchdog_;
  std::unique_ptr<CDownloadLinkThread> linkThread_;
};
