#include "stationdesk/core/download/DownloadBlockHandler.h"

#include <vector>

#include "platform/TextFormat.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/OutputText.h"
#include "stationdesk/core/download/DownloadState.h"

namespace {

constexpr size_t kOffsetField = 16;

void HandleBlock(const BinaryFrame& frame, const DownloadContext& context) {
  ByteReader reader = frame.Reader();
  std::optional<uint32_t> offset = reader.U32le(kOffsetField);
  size_t header = frame.HeaderLength();
  if (!offset || frame.Size() < header + BinaryFrame::kCrcSize) return;
  size_t length = frame.Size() - header - BinaryFrame::kCrcSize;
  DownloadState& state = *context.state;
  uint32_t expected = state.expectedOffset.load();
  if (*offset == expected) {
    state.expectedOffset = expected + static_cast<uint32_t>(length);
    std::vector<uint8_t> buffer(4 + length);
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<uint8_t>(*offset >> (8 * i));
    auto data = frame.Bytes().subspan(header, length);
    std::copy(data.begin(), data.end(), buffer.begin() + 4);
    LinkMessage message =
        MakeLinkMessage(LinkTarget::Writer, WM_DOWNLOAD_BLOCK, static_cast<int64_t>(length));
    message.payload = MakePayload(std::move(buffer));
    context.sink->Post(std::move(message));
  } else {
    context.sink->Post(MakeLinkMessage(LinkTarget::Writer, WM_DOWNLOAD_RETRY));
  }
  if (!context.options.blockTexts) return;
  PostOutputText(*context.sink, platform::Format("[BinaryData] Download from %u, totalsize:%u",
                                                 *offset, state.expectedOffset.load()));
}

}  // namespace

FrameHandler MakeDownloadBlockHandler(const DownloadContext& context) {
  return
      [&context](const BinaryFrame& frame, FrameHandlerContext&) { HandleBlock(frame, context); };
}
