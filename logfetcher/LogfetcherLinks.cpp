#include "logfetcher/LogfetcherLinks.h"

#include "logfetcher/LogfetcherMessages.h"
#include "stationdesk/core/FrameTables.h"
#include "stationdesk/core/ILinkSink.h"

LogfetcherLinks::LogfetcherLinks(ILinkSink& sink, const platform::Clock& clock)
    : frameTable(MakeLogfetcherFrameTable()), sink_(sink), clock_(clock) {
  // Nothing is recorded on the PC; only the download file is written.
  recording.enabled = false;
  serial_ = std::make_unique<CSerialConnection>(SerialContext(), "", bringUp.linkBaud);
}

LogfetcherLinks::~LogfetcherLinks() {
  Shutdown();
}

// Logfetcher's options of the shared link: no descriptive frame texts, received data served
// before a waiting send, and the end of the worker reported to the main dialog.
LinkContext LogfetcherLinks::SerialContext() {
  LinkContext context = LinkContextOn(sink_, state, recording, frameTable, clock_);
  context.showFrameTexts = false;
  context.readBeforeWrite = true;
  // Set before any link opens (SetDownload), so the worker only ever reads it.
  context.lineCompleted = [this](std::string_view line) {
    if (lineFromLink_) lineFromLink_(line);
  };
  // A worker that ends by itself (the cable pulled) leaves no link behind for Start to reuse.
  context.linkEnded = [this] {
    bringUp.linkUp = false;
    connectRequest.Reset();
    sink_.Post(MakeLinkMessage(LinkTarget::MainFrame, WM_PORT_STATE, 0));
  };
  return context;
}

void LogfetcherLinks::SetDownload(std::function<bool(std::string_view)> downloadLine,
                                  std::function<void(std::string_view)> lineFromLink,
                                  std::function<void()> watchdog) {
  downloadLine_ = std::move(downloadLine);
  lineFromLink_ = std::move(lineFromLink);
  watchdog_ = std::move(watchdog);
}

void LogfetcherLinks::Start() {
  if (linkThread_) return;
  DownloadLinkContext context;
  context.serial = serial_.get();
  context.bringUp = &bringUp;
  context.connectRequest = &connectRequest;
  context.linkMutex = &linkMutex_;
  context.sink = &sink_;
  context.clock = &clock_;
  context.downloadLine = downloadLine_;
  context.watchdog = watchdog_;
  linkThread_ = std::make_unique<CDownloadLinkThread>(std::move(context));
  linkThread_->Start();
}

void LogfetcherLinks::Shutdown() {
  connectRequest.Reset();
  if (linkThread_) linkThread_->Stop();
  std::lock_guard lock(linkMutex_);
  serial_->Stop();
  bringUp.linkUp = false;
}

void LogfetcherLinks::SetPortName(const std::string& portName) {
  serial_->SetPort(portName, serial_->Baud());
}

void LogfetcherLinks::StopLink() {
  std::lock_guard lock(linkMutex_);
  serial_->Stop();
  bringUp.linkUp = false;
}

bool LogfetcherLinks::Send(std::string_view bytes) {
  return LinkUp() && serial_->SendText(bytes);
}

// An empty command is queued only once the one before it has been written.
void LogfetcherLinks::WaitForSend() {
  if (LinkUp()) serial_->SendBytes({});
}
