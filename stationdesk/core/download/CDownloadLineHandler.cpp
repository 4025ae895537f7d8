#include "stationdesk/core/download/CDownloadLineHandler.h"

#include <array>
#include <cctype>
#include <utility>

#include "platform/Clock.h"
#include "platform/ManualResetEvent.h"
#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/ReceiverText.h"
#include "stationdesk/core/download/DownloadQueue.h"
#include "stationdesk/core/download/DownloadState.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"

namespace {}  // namespace

CDownloadLineHandler::CDownloadLineHandler(DownloadContext context)
    : context_(std::move(context)) {}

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
  if (StartsWithNoCase(bytes, kBeginTransferPrefix)) OnBegin(Latin1ToUtf8(bytes));
}

void CDownloadLineHandler::OnBegin(std::string_view line) {
  std::optional<BeginTransfer> begin = ParseBeginLine(line);
  if (!begin) return;
  DownloadState& state = *context_.state;
  // A late answer to a command for an earlier queued file is not this run's transfer.
  std::optional<std::string> current = context_.queue->CurrentName();
  if (state.RunActive() && current && !EqualsNoCase(*current, begin->receiverName)) return;
  // Set here, before the first block can reach the connection worker's check, not when the
  // writer gets to the begin.
  state.expectedOffset = begin->startOffset;
  LinkMessage message = MakeLinkMessage(LinkTarget::Writer, WM_DOWNLOAD_BEGIN);
  message.payload = MakePayload(std::string(line));
  context_.sink->Post(std::move(message));
}

void CDownloadLineHandler::OnDatalog(std::string_view line) {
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
  int index = 0;
  std::optional<ReceiverFileEntry> entry = ParseFileListLine(line, &index);
  // A name that could not be a local file name is never listed.
  if (!entry || !IsSafeReceiverName(entry->name)) return;
  LinkMessage message = MakeLinkMessage(context_.options.frameTarget, WM_FILE_LIST_ENTRY, index);
  message.payload = MakePayload(std::move(*entry));
  context_.sink->Post(std::move(message));
}

void CDownloadLineHandler::Watchdog() {
  DownloadState& state = *context_.state;
  if (!state.RunActive()) return;
  uint64_t now = context_.clock->SteadyMilliseconds();
  if (state.transferActive.load()) {
    if (now - state.lastBlockTick.load() <= kBlockTimeoutMs) return;
    state.lastBlockTick = now;
    PostToWriter(WM_DOWNLOAD_RETRY);
  } else if (state.awaitingBegin.load() && now - state.requestTick.load() > kBeginTimeoutMs) {
    state.requestTick = now;
    PostToWriter(WM_DOWNLOAD_RETRY);
  }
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
  if (ParseFileListLine(line)) {
    handler.OnFileListLine(line);
    return true;
  }
  return false;
}
