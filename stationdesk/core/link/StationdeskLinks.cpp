#include "stationdesk/core/link/StationdeskLinks.h"

#include "stationdesk/core/FrameTables.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/download/IDownloadLineHandler.h"

namespace {

void PostLinkClosed(ILinkSink& sink) {
  sink.Post(MakeLinkMessage(LinkTarget::MainFrame, WM_LINK_STATUS,
                            static_cast<int>(LinkStatusField::Link), 0));
  sink.Post(MakeLinkMessage(LinkTarget::Writer, WM_WRITER_CLOSE_FILES));
}

}  // namespace

StationdeskLinks::StationdeskLinks(ILinkSink& sink, const platform::Clock& clock,
                                   IDownloadLineHandler* download)
    : frameTable(MakeStationdeskFrameTable()), sink_(sink), clock_(clock) {
  LinkContext serialContext = BaseContext(download);
  serialContext.linkEnded = [this] {
    requests.serialConnectRequest.Reset();
    requests.runRequested = false;
    PostLinkClosed(sink_);
  };
  serial_ = std::make_unique<CSerialConnection>(serialContext);

  LinkContext replayContext = BaseContext(download);
  replayContext.linkEnded = [this] { PostLinkClosed(sink_); };
  replayContext.replayFinished = [this] {
    requests.replayConnectRequest.Reset();
    requests.runRequested = false;
  };
  replay_ = std::make_unique<CReceiverStream>(replayContext);

  DataThreadContext threadContext;
  threadContext.sink = &sink_;
  threadContext.state = &state;
  threadContext.clock = &clock_;
  threadContext.serial = serial_.get();
  threadContext.replay = replay_.get();
  threadContext.requests = &requests;
  threadContext.replaySettings = &replay;
  threadContext.download = download;
  dataThread_ = std::make_unique<CDataThread>(threadContext);
}

StationdeskLinks::~StationdeskLinks() {
  Shutdown();
}

LinkContext StationdeskLinks::BaseContext(IDownloadLineHandler* download) {
  LinkContext context =
      LinkContextOn(sink_, state, recording, frameTable, codecs, clock_, connection, replay);
  if (download)
    context.lineCompleted = [download](std::string_view line) { download->OnLineFromLink(line); };
  return context;
}

void StationdeskLinks::Start() {
  dataThread_->Start();
}

void StationdeskLinks::Shutdown() {
  requests.appExitEvent.Set();
  dataThread_->Join();
  serial_->Stop();
  replay_->Stop();
}
