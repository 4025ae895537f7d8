#include "stationdesk/core/FrameTables.h"

#include <algorithm>
#include <vector>

#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/RangeObservations.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/ReceiverText.h"

namespace {

constexpr size_t kStatusOffset = 10;
constexpr size_t kIdentityLengths = 10;
constexpr size_t kIdentityTexts = 13;
constexpr size_t kIdentityTextMax = 31;
constexpr size_t kHeadingOffset = 40;
constexpr size_t kPassThroughStart = 32;
constexpr size_t kWifiSignalField = 10;
constexpr size_t kWifiSignalValues = 16;

std::optional<uint8_t> ResultStatus(const BinaryFrame& frame) {
  return frame.Reader().U8(kStatusOffset);
}

void PostResult(const BinaryFrame& frame, FrameHandlerContext& context, LinkTarget target) {
  auto status = ResultStatus(frame);
  if (!status || !context.sink.WindowExists(target)) return;
  context.sink.Post(MakeLinkMessage(target, WM_BINARY_REPLY_RESULT, frame.MessageId(), *status));
}

void PostData(FrameHandlerContext& context, LinkTarget target, uint16_t id, int64_t lParam,
              const void* shared = nullptr) {
  if (!context.sink.WindowExists(target)) return;
  LinkMessage message = MakeLinkMessage(target, WM_BINARY_REPLY_DATA, id, lParam);
  message.shared = shared;
  context.sink.Post(std::move(message));
}

std::string IdentityText(std::span<const uint8_t> bytes) {
  auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  size_t length = std::min<size_t>(static_cast<size_t>(end - bytes.begin()), kIdentityTextMax);
  return Latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
}

void UnpackWifiSignal(const BinaryFrame& frame, FrameHandlerContext& context) {
  ByteReader reader = frame.Reader();
  auto field = reader.Bytes(kWifiSignalField, 6);
  if (!field || !reader.Has(kWifiSignalValues, 16)) return;
  WifiSignalRecord record;
  std::copy(field->begin(), field->end(), record.field.begin());
  for (size_t i = 0; i < 4; ++i) record.values[i] = *reader.U32le(kWifiSignalValues + 4 * i);
  context.state.SetWifiSignal(record);
  PostData(context, LinkTarget::PageNetwork, WifiStatus, 0);
}

FrameDispatchEntry Row(uint16_t id, const char* name, size_t minLength, FrameHandler handler) {
  return FrameDispatchEntry{id, name, minLength, 0xFFFF, std::move(handler)};
}

}  // namespace

void HandleIdentityReply(const BinaryFrame& frame, FrameHandlerContext& context) {
  if (frame.IsResultReply()) {
    auto status = ResultStatus(frame);
    if (status && *status != 0) context.state.SetIdentity({});
    return;
  }
  ByteReader reader = frame.Reader();
  auto lengths = reader.Bytes(kIdentityLengths, 3);
  if (!lengths) return;
  ReceiverIdentity identity;
  size_t at = kIdentityTexts;
  for (size_t i = 0; i < 3; ++i) {
    auto text = reader.Bytes(at, (*lengths)[i]);
    if (!text) return;  // a length beyond the frame: the whole reply is dropped
    identity[i] = IdentityText(*text);
    at += (*lengths)[i];
  }
  context.state.SetIdentity(std::move(identity));
}

void HandleNetworkReply(const BinaryFrame& frame, FrameHandlerContext& context) {
  if (frame.IsResultReply()) {
    PostResult(frame, context, LinkTarget::PageNetwork);
    return;
  }
  switch (frame.MessageId()) {
    case WifiApList:
      if (context.codecs.unpackWifiApList) {
        int count = context.codecs.unpackWifiApList(frame);
        if (count >= 0) PostData(context, LinkTarget::PageNetwork, WifiApList, count);
      }
      break;
    case WifiConnect:
      if (context.codecs.unpackWifiStatus && context.codecs.unpackWifiStatus(frame))
        PostData(context, LinkTarget::PageNetwork, WifiConnect, 0);
      break;
    case WifiStatus:
      UnpackWifiSignal(frame, context);
      break;
    default:
      break;
  }
}

void HandleSettingReply(const BinaryFrame& frame, FrameHandlerContext& context) {
  if (frame.IsResultReply()) {
    PostResult(frame, context, LinkTarget::SettingDialog);
    return;
  }
  uint16_t id = frame.MessageId();
  if (id != GetConfig && id != FactoryReset) return;
  if (!context.codecs.unpackConfig || !context.codecs.unpackConfig(frame, context.configReplyBlock))
    return;
  // A copy of each reply: the next one overwrites the unpacked block while the page reads.
  if (!context.sink.WindowExists(LinkTarget::SettingDialog)) return;
  LinkMessage message = MakeLinkMessage(LinkTarget::SettingDialog, WM_BINARY_REPLY_DATA, id, 0);
  message.payload = MakePayload(context.configReplyBlock);
  context.sink.Post(std::move(message));
}

void HandleHeading(const BinaryFrame& frame, FrameHandlerContext& context) {
  auto heading = frame.Reader().F32le(kHeadingOffset);
  if (!heading) return;
  context.state.arrivals.headingb = true;
  context.state.panes.heading = static_cast<double>(*heading);
  context.sink.RepaintPane(WatchPane::Heading);
}

void HandlePassThrough(const BinaryFrame& frame, FrameHandlerContext& context) {
  if (!context.recording.Records(RecordPassThrough)) return;
  size_t size = frame.Size();
  if (size < kPassThroughStart + BinaryFrame::kCrcSize) return;
  auto bytes = frame.Bytes().subspan(kPassThroughStart, size - kPassThroughStart - 4);
  LinkMessage message = MakeLinkMessage(LinkTarget::Writer, WM_WRITER_DATA,
                                        WriterDataParam(bytes.size(), RecordPassThrough));
  message.payload = MakePayload(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  context.sink.Post(std::move(message));
}

void HandleRange(const BinaryFrame& frame, FrameHandlerContext& context) {
  HandleRangeObservations(frame, context.sink, context.state, context.state.Identified());
}

CFrameDispatchTable MakeStationdeskFrameTable() {
  std::vector<FrameDispatchEntry> rows = {
      Row(LogBestPos, "BESTPOS", 0, nullptr),
      Row(LogRange, "RANGE", 4, HandleRange),
      Row(LogTimeText, "TIME", 0, nullptr),
      Row(LogPassThrough233, "PASSTHROUGH233", 0, HandlePassThrough),
      Row(LogPassThrough234, "PASSTHROUGH234", 0, HandlePassThrough),
      Row(LogPassThrough607, "PASSTHROUGH607", 0, HandlePassThrough),
      Row(LogHeading, "HEADING", 0, HandleHeading),
      Row(LogDownloadBlock, "DOWNLOADBLOCK", 0, nullptr),
      Row(SetConfig, "SETCONFIG", 0, HandleSettingReply),
      Row(GetConfig, "GETCONFIG", 0, HandleSettingReply),
      Row(LinkHello, "LINKHELLO", 0, HandleIdentityReply),
      Row(WifiApList, "WIFIAPLIST", 0, HandleNetworkReply),
      Row(WifiConnect, "WIFICONNECT", 0, HandleNetworkReply),
      Row(WifiStatus, "WIFISTATUS", 0, HandleNetworkReply),
      Row(FactoryReset, "FACTORYRESET", 0, HandleSettingReply),
      Row(Restart, "RESTART", 0, HandleSettingReply),
      Row(WifiDisconnect, "WIFIDISCONNECT", 0, HandleNetworkReply),
  };
  return CFrameDispatchTable(std::move(rows));
}

CFrameDispatchTable MakeLogfetcherFrameTable() {
  return CFrameDispatchTable({Row(LogDownloadBlock, "DOWNLOADBLOCK", 0, nullptr)});
}
