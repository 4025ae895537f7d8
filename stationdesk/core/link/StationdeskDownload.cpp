#include "stationdesk/core/link/StationdeskDownload.h"

#include "stationdesk/core/CFrameDispatchTable.h"
#include "stationdesk/core/CSerialConnection.h"
#include "stationdesk/core/FrameTables.h"

StationdeskDownload::StationdeskDownload(ILinkSink& sink, const platform::Clock& clock,
                                         std::string settingsFile, DownloadOptions options) {
  context_.sink = &sink;
  context_.clock = &clock;
  context_.maps = &maps;
  context_.queue = &queue;
  context_.link = this;
  context_.unlinkEchoEvent = &unlinkEchoEvent;
  context_.downloadFolder = [settingsFile, &clock] {
    return DownloadFolderFromSettings(settingsFile, clock);
  };
  context_.options = std::move(options);
  lines_ = std::make_unique<CDownloadLineHandler>(context_);
  writer_ = std::make_unique<CDownloadWriter>(context_);
}

void StationdeskDownload::Attach(CFrameDispatchTable& frameTable, CSerialConnection& serial) {
  serial_ = &serial;
  frameTable.SetHandler(LogDownloadBlock, lines_->LinkSide().BlockHandler());
}

bool StationdeskDownload::LinkUp() const {
  CSerialConnection* serial = serial_.load();
  return serial && serial->IsOpen();
}

bool StationdeskDownload::Send(std::string_view bytes) {
  CSerialConnection* serial = serial_.load();
  return serial && serial->IsOpen() && serial->SendText(bytes);
}
