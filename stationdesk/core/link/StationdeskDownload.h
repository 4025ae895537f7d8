#pragma once
// Stationdesk's download parts in one place: the receiver-file maps, the queue, the data
// thread's line handler with its connection-worker part, the writer's download part (which
// owns the run's state) and the link as the download uses it. The session builds it before its link
// objects; it outlives them.

#include <atomic>
#include <memory>
#include <string>

#include "platform/ManualResetEvent.h"
#include "platform/ReaderWriterLock.h"
#include "stationdesk/core/download/CDownloadLineHandler.h"
#include "stationdesk/core/download/CDownloadWriter.h"
#include "stationdesk/core/download/DownloadContext.h"
#include "stationdesk/core/download/DownloadQueue.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"

namespace platform {
class Clock;
}
class CFrameDispatchTable;
class CSerialConnection;
class ILinkSink;

class StationdeskDownload : public IDownloadLink {
 public:
  StationdeskDownload(ILinkSink& sink, const platform::Clock& clock, std::string settingsFile,
                      DownloadOptions options = DownloadOptions());
  StationdeskDownload(const StationdeskDownload&) = delete;
  StationdeskDownload& operator=(const StationdeskDownload&) = delete;

  // Before any link runs: the download block's row of the frame table and the serial link.
  void Attach(CFrameDispatchTable& frameTable, CSerialConnection& serial);

  IDownloadLineHandler& Lines() { return *lines_; }
  IWriterDownload& Writer() { return *writer_; }
  const DownloadContext& Context() const { return context_; }
  DatalogStatus Datalog() const { return lines_->Datalog(); }

  // IDownloadLink
  bool LinkUp() const override;
  bool Send(std::string_view bytes) override;

  DownloadQueue queue;
  // DeleteIdle.
  std::atomic<bool> deleteIdle{true};
  // UnlinkEchoEvent.
  platform::ManualResetEvent unlinkEchoEvent;
  // The receiver-file maps' own reader/writer lock, taken as ReceiverStateLock would be: shared
  // to look up, exclusive to change. The maps are needed before the link objects exist.
  platform::ReaderWriterLock receiverFileLock;
  ReceiverFileMaps maps{receiverFileLock};

 private:
  DownloadContext context_;
  std::atomic<CSerialConnection*> serial_{nullptr};
  std::unique_ptr<CDownloadLineHandler> lines_;
  std::unique_ptr<CDownloadWriter> writer_;
};
