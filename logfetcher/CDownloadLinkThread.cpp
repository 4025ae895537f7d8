#include "logfetcher/CDownloadLinkThread.h"

#include "logfetcher/BringUpState.h"
#include "logfetcher/LogfetcherMessages.h"
#include "platform/Clock.h"
#include "stationdesk/core/CSerialConnection.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/OpenFailureText.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

CDownloadLinkThread::CDownloadLinkThread(DownloadLinkContext context)
    : context_(std::move(context)),
      replies_(*context_.bringUp, *context_.sink,
               [this](std::string_view bytes) { return context_.serial->SendText(bytes); }) {}

CDownloadLinkThread::~CDownloadLinkThread() {
  Stop();
}

void CDownloadLinkThread::Start() {
  if (thread_.joinable()) return;
  quit_.Reset();
  thread_ = std::thread([this] { DownloadLinkThreadProc(); });
}

void CDownloadLinkThread::Stop() {
  quit_.Set();
  if (thread_.joinable()) thread_.join();
}

void CDownloadLinkThread::DownloadLinkThreadProc() {
  while (!quit_.IsSet()) RunCycle();
}

void CDownloadLinkThread::RunCycle() {
  if (!context_.connectRequest->Wait(kCycleWaitMs)) return;
  std::string text;
  if (!ServeLink(text)) {
    // In place of the wait for lines that a failed open has none of: one try per cycle.
    quit_.Wait(kCycleWaitMs);
    return;
  }
  HandleLines(text);
  CSerialConnection& serial = *context_.serial;
  serial.Ring().LineAvailableEvent().Wait(kCycleWaitMs);
  serial.Ring().ResetLineAvailable();
  if (context_.bringUp->linkUp && context_.watchdog) context_.watchdog();
}

// Opens the link when it is not up, collects what arrived; false when there is no link.
bool CDownloadLinkThread::ServeLink(std::string& text) {
  BringUpState& bringUp = *context_.bringUp;
  CSerialConnection& serial = *context_.serial;
  uint64_t now = context_.clock->SteadyMilliseconds();
  std::lock_guard lock(*context_.linkMutex);
  // A worker that ended by itself (the cable pulled) leaves no link behind.
  if (bringUp.linkUp && !serial.IsOpen()) bringUp.linkUp = false;
  if (!context_.connectRequest->IsSet()) return false;
  if (bringUp.linkUp) {
    text = serial.CollectLines();
    PostPortState();
    replies_.OnCycle(now);
    return true;
  }
  serial.SetPort(serial.PortName(), bringUp.linkBaud);
  if (!serial.Open()) {
    CountOpenFailure();
    return false;
  }
  openFailures_ = kOpenFailureReports;
  bringUp.linkUp = true;
  text = serial.CollectLines();
  PostPortState();
  replies_.OnLinkOpened(now);
  return true;
}

// The 11th failed open in a row is reported, and the request withdrawn until the next tick.
void CDownloadLinkThread::CountOpenFailure() {
  if (openFailures_-- != 0) return;
  context_.connectRequest->Reset();
  openFailures_ = kOpenFailureReports;
  context_.sink->ShowMessageBox(ConnectFailedMessage(context_.serial->OpenFailure()));
}

void CDownloadLinkThread::HandleLines(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && context_.bringUp->linkUp) {
    size_t end = text.find(kLineEnd, start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + kLineEnd.size();
    if (line.empty()) continue;
    if (replies_.OnLine(line)) continue;
    if (context_.downloadLine) context_.downloadLine(line);
  }
}

void CDownloadLinkThread::PostPortState() {
  context_.sink->Post(MakeLinkMessage(LinkTarget::MainFrame, WM_PORT_STATE, 1));
}
