#include "stationdesk/core/CStationdeskLinks.h"

#include "stationdesk/core/FrameTables.h"
#include "stationdesk/core/ILinkSink.h"

namespace {

constexpr int kRequestWaitMs = 20;

}  // namespace

CStationdeskLinks::CStationdeskLinks(ILinkSink& linkSink, const platform::Clock& linkClock)
    : sink(linkSink), clock(linkClock), frameTable(MakeStationdeskFrameTable()) {
  serial = std::make_unique<CSerialConnection>(MakeContext(true));
  replayConnection = std::make_unique<CReceiverStream>(MakeContext(false));
}

CStationdeskLinks::~CStationdeskLinks() {
  replayConnection.reset();
  serial.reset();
}

LinkContext CStationdeskLinks::MakeContext(bool serialLink) {
  LinkContext context;
  context.sink = &sink;
  context.state = &state;
  context.recording = &recording;
  context.frameTable = &frameTable;
  context.codecs = &codecs;
  context.clock = &clock;
  context.connection = &connection;
  context.replay = &replay;
  context.linkEnded = [this, serialLink] { OnLinkEnded(serialLink); };
  if (!serialLink)
    context.replayFinished = [this] {
      replayConnectRequest.Reset();
      runRequested = false;
    };
  return context;
}

void CStationdeskLinks::OnLinkEnded(bool serialLink) {
  if (serialLink) {
    serialConnectRequest.Reset();
    runRequested = false;
  }
  sink.Post(MakeLinkMessage(LinkTarget::MainFrame, WM_LINK_STATUS,
                            static_cast<int>(LinkStatusField::Link), 0));
  sink.Post(MakeLinkMessage(LinkTarget::Writer, WM_WRITER_CLOSE_FILES));
}

void CStationdeskLinks::OnStop() {
  int which = platform::ManualResetEvent::WaitForAny(
      {&serialConnectRequest, &replayConnectRequest}, kRequestWaitMs);
  if (which == 1) {
    StopReplay();
    runRequested = false;
  } else if (which == 0) {
    StopSerialLink();
    runRequested = false;
  }
}

bool CStationdeskLinks::StopSerialLink() {
  serialConnectRequest.Reset();
  serial->Stop();
  return !serial->WorkerRunning();
}

bool CStationdeskLinks::StopReplay() {
  replayConnectRequest.Reset();
  replayConnection->Stop();
  return !replayConnection->WorkerRunning();
}

void CStationdeskLinks::SetChosenReplayPath(std::string path) {
  std::lock_guard lock(pathMutex_);
  chosenReplayPath_ = std::move(path);
}

std::string CStationdeskLinks::ChosenReplayPath() const {
  std::lock_guard lock(pathMutex_);
  return chosenReplayPath_;
}
