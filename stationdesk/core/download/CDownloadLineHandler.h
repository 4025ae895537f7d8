#pragma once
// The data thread's share of the download protocol: reply lines become writer and window
// messages and map entries; the watchdog retries a transfer or a request the receiver left
// unanswered.

#include <mutex>
#include <string_view>

#include "stationdesk/core/download/DownloadContext.h"
#include "stationdesk/core/download/DownloadReplies.h"
#include "stationdesk/core/download/IDownloadLineHandler.h"

class CDownloadLineHandler : public IDownloadLineHandler {
 public:
  static constexpr uint64_t kBlockTimeoutMs = 3000;
  // The receiver answers a download command within a second; one that stays unanswered for
  // this long is retried.
  static constexpr uint64_t kBeginTimeoutMs = 10000;

  explicit CDownloadLineHandler(DownloadContext context);

  void OnTransferLine(std::string_view line) override;
  void OnLineFromLink(std::string_view bytes) override;
  void OnEcho(std::string_view line) override;
  void OnAttributeLine(std::string_view line) override;
  void OnFileListLine(std::string_view line) override;
  void Watchdog() override;

  // The logging state of the last "<datalog " line, for the recording page.
  DatalogStatus Datalog() const;

 private:
  void OnBegin(std::string_view line);
  void OnDatalog(std::string_view line);
  void PostToWriter(unsigned id, int64_t wParam = 0);

  DownloadContext context_;
  mutable std::mutex datalogMutex_;
  DatalogStatus datalog_;
};

// Hands a line to the download when it is one of the download replies (the link thread of a
// program without Stationdesk's data thread); false otherwise.
bool DispatchDownloadLine(std::string_view line, IDownloadLineHandler& handler);
