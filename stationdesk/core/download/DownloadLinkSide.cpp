#include "stationdesk/core/download/DownloadLinkSide.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/TextFormat.h"
#include "stationdesk/core/CutLine.h"
#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/OutputText.h"
#include "stationdesk/core/ReceiverText.h"
#include "stationdesk/core/download/DownloadQueue.h"
#include "stationdesk/core/download/DownloadReplies.h"

namespace {

constexpr size_t kOffsetField = 16;

}  // namespace

DownloadLinkSide::DownloadLinkSide(DownloadContext context) : context_(std::move(context)) {}

void DownloadLinkSide::OnLineFromLink(std::string_view bytes) {
  // A cut begin line names no file that the receiver has.
  if (StartsWithNoCase(bytes, kBeginTransferPrefix) && !IsCutLine(bytes))
    OnBegin(Latin1ToUtf8(bytes));
}

void DownloadLinkSide::OnBegin(std::string_view line) {
  std::optional<BeginTransfer> begin = ParseBeginLine(line);
  if (!begin) return;
  // A late answer to a command for an earlier queued file is not this run's transfer.
  const DownloadQueue& queue = *context_.queue;
  std::optional<std::string> current = queue.CurrentName();
  if (queue.Running() && current && !EqualsNoCase(*current, begin->receiverName)) return;
  // Set here, before the first block reaches the check below, not when the writer gets to the
  // begin.
  expectedOffset_ = begin->startOffset;
  LinkMessage message = MakeLinkMessage(LinkTarget::Writer, WM_DOWNLOAD_BEGIN);
  message.payload = MakePayload(std::string(line));
  context_.sink->Post(std::move(message));
}

void DownloadLinkSide::OnBlock(const BinaryFrame& frame) {
  ByteReader reader = frame.Reader();
  std::optional<uint32_t> offset = reader.U32le(kOffsetField);
  size_t header = frame.HeaderLength();
  if (!offset || frame.Size() < header + BinaryFrame::kCrcSize) return;
  size_t length = frame.Size() - header - BinaryFrame::kCrcSize;
  if (*offset == expectedOffset_) {
    expectedOffset_ += static_cast<uint32_t>(length);
    std::vector<uint8_t> buffer(4 + length);
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<uint8_t>(*offset >> (8 * i));
    auto data = frame.Bytes().subspan(header, length);
    std::copy(data.begin(), data.end(), buffer.begin() + 4);
    LinkMessage message =
        MakeLinkMessage(LinkTarget::Writer, WM_DOWNLOAD_BLOCK, static_cast<int64_t>(length));
    message.payload = MakePayload(std::move(buffer));
    context_.sink->Post(std::move(message));
  } else {
    context_.sink->Post(MakeLinkMessage(LinkTarget::Writer, WM_DOWNLOAD_RETRY));
  }
  if (!context_.options.blockTexts) return;
  PostOutputText(*context_.sink, platform::Format("[BinaryData] Download from %u, totalsize:%u",
                                                  *offset, expectedOffset_));
}

FrameHandler DownloadLinkSide::BlockHandler() {
  return [this](const BinaryFrame& frame, FrameHandlerContext&) { OnBlock(frame); };
}
