#pragma once
// Logfetcher's download on the shared download library: its records and maps, the line handler
// that the link thread feeds, the block check in the frame table and the download writer thread
// (DownloadWriterThreadProc). Logfetcher's differences from Stationdesk are the options set here.

#include <atomic>
#include <memory>
#include <string>

#include "platform/ManualResetEvent.h"
#include "platform/ThreadQueue.h"
#include "stationdesk/core/download/CDownloadLineHandler.h"
#include "stationdesk/core/download/CDownloadWriter.h"
#include "stationdesk/core/download/DownloadContext.h"
#include "stationdesk/core/download/DownloadQueue.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"

class LogfetcherLinks;

// The download library's options as Logfetcher runs it.
DownloadOptions LogfetcherDownloadOptions();

class LogfetcherDownload {
 public:
  // Hooks the download into the links' frame table and line handling; call before they start.
  LogfetcherDownload(ILinkSink& sink, const platform::Clock& clock, LogfetcherLinks& links,
                     std::string settingsFile);
  ~LogfetcherDownload();
  LogfetcherDownload(const LogfetcherDownload&) = delete;
  LogfetcherDownload& operator=(const LogfetcherDownload&) = delete;

  // WM_WRITER_CLOSE_FILES and WM_WRITER_QUIT; true when the writer ended within timeoutMs.
  bool QuitWriter(int timeoutMs);

  platform::ThreadQueue& Writer() { return *writerQueue_; }
  const DownloadContext& Context() const { return context_; }
  const std::string& SettingsFile() const { return settingsFile_; }

  ReceiverFileMaps maps;
  DownloadQueue queue;
  platform::ManualResetEvent unlinkEcho;
  std::atomic<bool> deleteIdle{true};

 private:
  bool HandleWriterMessage(platform::Message& message);

  std::string settingsFile_;
  DownloadContext context_;
  std::unique_ptr<CDownloadLineHandler> lines_;
  std::unique_ptr<CDownloadWriter> writer_;
  std::unique_ptr<platform::ThreadQueue> writerQueue_;
};
