#pragma once
// The data thread's share of the download protocol: reply lines become writer and window
// messages and map entries; the watchdog's ticks ask the writer, which owns the run, whether a
// transfer or a request the receiver left unanswered is retried. The begin line and the blocks
// are the connection worker's (DownloadLinkSide).

#include <mutex>
#include <string_view>

#include "stationdesk/core/download/DownloadContext.h"
#include "stationdesk/core/download/DownloadLinkSide.h"
#include "stationdesk/core/download/DownloadReplies.h"
#include "stationdesk/core/download/IDownloadLineHandler.h"

class CDownloadLineHandler : public IDownloadLineHandler {
 public:
  explicit CDownloadLineHandler(DownloadContext context);

  void OnTransferLine(std::string_view line) override;
  void OnLineFromLink(std::string_view bytes) override;
  void OnEcho(std::string_view line) override;
  void OnAttributeLine(std::string_view line) override;
  void OnFileListLine(std::string_view line) override;
  void Watchdog() override;

  // The logging state of the last "<datalog " line, for the recording page.
  DatalogStatus Datalog() const;
  // The connection worker's part; the frame table's download-block row takes its handler.
  DownloadLinkSide& LinkSide() { return linkSide_; }

 private:
  void OnDatalog(std::string_view line);
  bool SkipCutLine(std::string_view line);
  void PostToWriter(unsigned id, int64_t wParam = 0);

  DownloadContext context_;
  DownloadLinkSide linkSide_;
  mutable std::mutex datalogMutex_;
  DatalogStatus datalog_;
};

// Hands a line to the download when it is one of the download replies (the link thread of a
// program without Stationdesk's data thread); false otherwise.
bool DispatchDownloadLine(std::string_view line, IDownloadLineHandler& handler);
