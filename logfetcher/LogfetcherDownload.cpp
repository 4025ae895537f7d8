/*
 * Assembles the download: a filled context, a line handler built from it and hooked into the
 * links, and a writer that runs on its own message queue. Received lines and checked blocks enter
 * through those hooks, while writer messages pass through HandleWriterMessage until WM_WRITER_QUIT
 * ends the queue. The hooks point into this object, so the links must be shut down before it is
 * destroyed.
 */
#include "logfetcher/LogfetcherDownload.h"

#include "logfetcher/LogfetcherLinks.h"
#include "stationdesk/core/FrameTables.h"

DownloadOptions LogfetcherDownloadOptions() {
  DownloadOptions options;
  options.frameTarget = LinkTarget::DownloadWindow;
  options.logLines = false;
  options.failureBox = true;
  options.clearRunAtLastEnd = true;
  options.datalogFileState = false;
  options.blockTexts = false;
  options.deleteCaption = "Warning to delte file";
  return options;
}

LogfetcherDownload::LogfetcherDownload(ILinkSink& sink, const platform::Clock& clock,
                                       LogfetcherLinks& links, std::string settingsFile)
    : maps(links.state.receiverStateLock), settingsFile_(std::move(settingsFile)) {
  context_.sink = &sink;
  context_.clock = &clock;
  context_.maps = &maps;
  context_.queue = &queue;
  context_.link = &links;
  context_.unlinkEchoEvent = &unlinkEcho;
  // Read again at every begin, so a folder chosen meanwhile takes effect.
  context_.downloadFolder = [this, &clock] {
    return DownloadFolderFromSettings(settingsFile_, clock);
  };
  // The context is complete from here on; the line handler and the writer below are both built
  // from it.
  context_.options = LogfetcherDownloadOptions();

  lines_ = std::make_unique<CDownloadLineHandler>(context_);
  links.frameTable.SetHandler(LogDownloadBlock, lines_->LinkSide().BlockHandler());
  links.SetDownload([this](std::string_view line) { return DispatchDownloadLine(line, *lines_); },
                    [this](std::string_view line) { lines_->OnLineFromLink(line); },
                    [this] { lines_->Watchdog(); });
  // Created before the queue, whose handler uses writer_ for each message.
  writer_ = std::make_unique<CDownloadWriter>(context_);
  writerQueue_ = std::make_unique<platform::ThreadQueue>(
      [this](platform::Message& message) { return HandleWriterMessage(message); });
}

LogfetcherDownload::~LogfetcherDownload() {
  // The queue is ended and joined while writer_ and context_, which its handler uses, still exist.
  writerQueue_->PostQuit();
  writerQueue_->Join();
}

// There are no recordings: closing the files means keeping the download file as a partial file.
bool LogfetcherDownload::HandleWriterMessage(platform::Message& message) {
  switch (message.id) {
    case WM_WRITER_QUIT:
      writer_->SaveAsPartial();
      // False ends the writer's message loop; the other cases return true, so closing the files
      // leaves the writer ready for another download.
      return false;
    case WM_WRITER_CLOSE_FILES:
      writer_->LinkEnded();
      return true;
    default:
      writer_->Handle(message);
      return true;
  }
}

bool LogfetcherDownload::QuitWriter(int timeoutMs) {
  // Queued ahead of the quit message, so the link's end is handled while the writer still takes
  // messages. With timeoutMs 0 the result only tells whether the writer has already ended.
  writerQueue_->Post(WM_WRITER_CLOSE_FILES);
  writerQueue_->Post(WM_WRITER_QUIT);
  return writerQueue_->Finished().Wait(timeoutMs);
}
