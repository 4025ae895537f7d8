#include "stationdesk/core/download/CDownloadLineHandler.h"

#include <array>
#include <cctype>
#include <utility>

#include "platform/Clock.h"
#include "platform/ManualResetEvent.h"
#include "stationdesk/core/CutLine.h"
#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/OutputText.h"
#include "stationdesk/core/ReceiverText.h"
#include "stationdesk/core/download/DownloadQueue.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"

CDownloadLineHandler::CDownloadLineHandler(DownloadContext context)
    : context_(std::move(context)), linkSide_(context_) {}

void CDownloadLineHandler::PostToWriter(unsigned id, int64_t wParam) {
  context_.sink->Post(MakeLinkMessage(LinkTarget::Writer, id, wParam));
}

// The begin line is taken from the connection worker (OnLineFromLink), ahead of the blocks that
// follow it; here it is only shown.
void CDownloadLineHandler::OnTransferLine(std::string_view line) {
  if (StartsWithNoCase(line, kEndTransferPrefix))
    PostToWriter(WM_DOWNLOAD_END, ParseEndSize(line));
  else if (StartsWithNoCase(line, kInterruptTransferPrefix))
    PostToWriter(WM_DOWNLOAD_INTERRUPT);
  else if (StartsWithNoCase(line, kFileMissingPrefix))
    PostToWriter(WM_DOWNLOAD_FILE_MISSING);
  else if (StartsWithNoCase(line, kDatalogPrefix))
    OnDatalog(line);
}

void CDownloadLineHandler::OnLineFromLink(std::string_view bytes) {
  linkSide_.OnLineFromLink(bytes);
}

// A listing or attribute line the framer cut is not read; the Log tab says so, with the line's
// head, so that the user knows why a file or its station id is missing.
bool CDownloadLineHandler::SkipCutLine(std::string_view line) {
  if (!IsCutLine(line)) return false;
  ReportLastError(*context_.sink, nullptr,
                  CutLineNote(Latin1ToUtf8(line.substr(0, kCutLineNoteHead))));
  return true;
}

void CDownloadLineHandler::OnDatalog(std::string_view line) {
  // The previous logging state stands: a cut line's last number is not the receiver's.
  if (IsCutLine(line)) return;
  DatalogStatus status = ParseDatalogLine(line);
  if (context_.options.datalogFileState) {
    std::lock_guard lock(datalogMutex_);
    datalog_ = status;
  }
  context_.sink->Post(MakeLinkMessage(context_.options.frameTarget, WM_DATALOG_STATE, status.medium,
                                      status.freeSpace));
}

DatalogStatus CDownloadLineHandler::Datalog() const {
  std::lock_guard lock(datalogMutex_);
  return datalog_;
}

void CDownloadLineHandler::OnEcho(std::string_view line) {
  if (StartsWithNoCase(line, kStopDownloadEcho))
    PostToWriter(WM_DOWNLOAD_STOP_ECHO);
  else if (StartsWithNoCase(line, kUnlinkFileEcho) && context_.unlinkEchoEvent)
    context_.unlinkEchoEvent->Set();
}

void CDownloadLineHandler::OnAttributeLine(std::string_view line) {
  if (SkipCutLine(line)) return;
  std::optional<AttributeLine> attribute = ParseAttributeLine(line);
  if (!attribute) return;
  int kind = 0;
  std::string value = attribute->value;
  if (attribute->letter == 'd') {
    std::string localName = AliasLocalName(attribute->receiverName, value);
    if (!IsSafeReceiverName(localName)) localName.clear();
    context_.maps->SetAlias(attribute->receiverName, localName);
  } else if (attribute->letter == 's') {
    kind = 1;
    value = SanitiseStationId(value);
    context_.maps->SetStationId(attribute->receiverName, value);
  } else {
    return;
  }
  LinkMessage message = MakeLinkMessage(context_.options.frameTarget, WM_FILE_ALIAS_UPDATE, kind);
  message.payload = MakePayload(std::make_pair(attribute->receiverName, value));
  context_.sink->Post(std::move(message));
}

void CDownloadLineHandler::OnFileListLine(std::string_view line) {
  if (SkipCutLine(line)) return;
  int index = 0;
  std::optional<ReceiverFileEntry> entry = ParseFileListLine(line, &index);
  // A name that could not be a local file name is never listed.
  if (!entry || !IsSafeReceiverName(entry->name)) return;
  // The listing's "<attr " lines follow its file lines on this same thread.
  context_.maps->ForgetAttributes(entry->name);
  LinkMessage message = MakeLinkMessage(context_.options.frameTarget, WM_FILE_LIST_ENTRY, index);
  message.payload = MakePayload(std::move(*entry));
  context_.sink->Post(std::move(message));
}

// The writer decides on the tick's time, after the blocks and lines queued ahead of it.
void CDownloadLineHandler::Watchdog() {
  if (!context_.queue->Running()) return;
  PostToWriter(WM_DOWNLOAD_WATCHDOG, static_cast<int64_t>(context_.clock->SteadyMilliseconds()));
}

bool DispatchDownloadLine(std::string_view line, IDownloadLineHandler& handler) {
  for (std::string_view prefix : kTransferPrefixes) {
    if (!StartsWithNoCase(line, prefix)) continue;
    handler.OnTransferLine(line);
    return true;
  }
  if (StartsWithNoCase(line, kStopDownloadEcho) || StartsWithNoCase(line, kUnlinkFileEcho)) {
    handler.OnEcho(line);
    return true;
  }
  if (StartsWithNoCase(line, kAttributePrefix)) {
    handler.OnAttributeLine(line);
    return true;
  }
  if (ParseFileListLine(line) || (IsCutLine(line) && line.size() > 1 && line[0] == '<' &&
                                  std::isdigit(static_cast<unsigned char>(line[1])))) {
    handler.OnFileListLine(line);
    return true;
  }
  return false;
}
