#include "stationdesk/core/CReceiverStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/ErrorText.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/CFrameDispatchTable.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/OutputText.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/gnss/BitCursor.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

using platform::Format;

namespace {

constexpr int kMinReplaySpeed = 64;
constexpr int kMaxReplaySpeed = 14400;
constexpr int kEndOfFileCheckMs = 1000;
constexpr int kReadRetryMs = 10;
constexpr size_t kReplayChunk = 4096;
constexpr uint16_t kTimingLogId = 42;

int CmrType(std::span<const uint8_t> frame) {
  uint8_t type = frame.size() > 2 ? frame[2] : 0;
  if (type == 0x94) return 717;
  if (type != 0x93) return 0;
  int subtype = frame.size() > 5 ? frame[5] >> 5 : -1;
  switch (subtype) {
    case 0:
      return 103;
    case 1:
      return 105;
    case 2:
      return 310;
    default:
      return 0;
  }
}

// The pause of the replay after every speed bytes: (14400 - speed) * 900 / 14400 ms.
int ReplayPauseMs(int speed) {
  return (kMaxReplaySpeed - speed) * 900 / kMaxReplaySpeed;
}

}  // namespace

CReceiverStream::CReceiverStream(LinkContext context)
    : context_(std::move(context)),
      decoder_(*this, context_.state ? &context_.state->memoryDumpActive : nullptr) {
  raw_.reserve(kRawBlock);
}

CReceiverStream::~CReceiverStream() {
  stopEvent_.Set();
  WaitForWorker(platform::kWaitInfinite);
}

void CReceiverStream::OnBytes(std::span<const uint8_t> bytes) {
  if (context_.recording && context_.recording->Records(RecordRaw))
    for (uint8_t byte : bytes) RecordRawByte(byte);
  decoder_.FeedBytes(bytes);
}

void CReceiverStream::OnByte(uint8_t byte) {
  if (context_.recording && context_.recording->Records(RecordRaw)) RecordRawByte(byte);
  decoder_.FeedByte(byte);
}

// One flush block per "flush" request, even while the writer cannot open the raw file and so
// leaves flushPending set.
void CReceiverStream::RecordRawByte(uint8_t byte) {
  raw_.push_back(byte);
  bool flushRequested = context_.recording->flushPending.load(std::memory_order_relaxed);
  if (!flushRequested) flushServed_ = false;
  if (raw_.size() >= kRawBlock || (flushRequested && !flushServed_)) {
    if (flushRequested) flushServed_ = true;
    FlushRaw();
  }
}

void CReceiverStream::FlushRaw() {
  if (raw_.empty()) return;
  PostToWriter(raw_, RecordRaw);
  raw_.clear();
}

void CReceiverStream::PostToWriter(std::span<const uint8_t> bytes, RecordKind kind) {
  if (!context_.sink) return;
  LinkMessage message =
      MakeLinkMessage(LinkTarget::Writer, WM_WRITER_DATA, WriterDataParam(bytes.size(), kind));
  message.payload = MakePayload(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  context_.sink->Post(std::move(message));
}

void CReceiverStream::OnLine(std::span<const uint8_t> line) {
  if (context_.lineCompleted) {
    std::string_view text(reinterpret_cast<const char*>(line.data()), line.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    context_.lineCompleted(text);
  }
  ring_.Store(line);
  if (!line.empty() && line[0] == '$' && context_.recording &&
      context_.recording->Records(RecordNmea))
    PostToWriter(line, RecordNmea);
}

void CReceiverStream::OnFrame(FrameKind kind, std::span<const uint8_t> frame) {
  switch (kind) {
    case FrameKind::Rtcm3:
      PostFrameText(Format("[RTCM3] LENGTH:%d, TYPE:%d", static_cast<int>(frame.size() - 3),
                           static_cast<int>(BitCursor(frame.data(), frame.size()).UAt(24, 12))));
      break;
    case FrameKind::Cmr:
      PostFrameText(
          Format("[CMR] LENGTH:%d, TYPE:%d", static_cast<int>(frame[3]) + 4, CmrType(frame)));
      break;
    case FrameKind::Rtcm2:
      PostFrameText(Format("[RTCM2] LENGTH:%d", static_cast<int>(frame.size())));
      break;
    case FrameKind::Binary:
      DispatchBinaryFrame(BinaryFrame(frame));
      break;
    case FrameKind::None:
      break;
  }
  // Every verified frame of every kind goes to the ".bin" file.
  if (context_.recording && context_.recording->Records(RecordBinaryFrame))
    PostToWriter(frame, RecordBinaryFrame);
}

void CReceiverStream::DispatchBinaryFrame(const BinaryFrame& frame) {
  if (context_.frameTable && context_.sink && context_.state && context_.recording) {
    ReplyCodecs noCodecs;
    FrameHandlerContext handlerContext{*context_.sink, *context_.state, *context_.recording,
                                       context_.codecs ? *context_.codecs : noCodecs, configReply_};
    context_.frameTable->Dispatch(frame, handlerContext);
  }
  std::string text = DescribeBinaryFrame(frame);
  if (frame.MessageId() == kTimingLogId && context_.showFrameTexts && context_.sink) Report(text);
  PostFrameText(std::move(text));
}

std::string CReceiverStream::DescribeBinaryFrame(const BinaryFrame& frame) {
  int64_t now = context_.clock ? context_.clock->Steady().count() : 0;
  int id = frame.MessageId();
  int length = static_cast<int>(frame.HeaderLength() + frame.MessageLength());
  auto counter = static_cast<unsigned long long>(now);
  if (id != kTimingLogId)
    return Format("[BinaryData] MSGID:%d, LENGTH:%d, TIME:%llu", id, length, counter);
  std::string text;
  if (lastTimingFrameNs_)
    text = Format("[BinaryData] MSGID:%d, LENGTH:%d, TIME:%llu, DIFF: %f", id, length, counter,
                  static_cast<double>(now - *lastTimingFrameNs_) / 1e9);
  else
    text = Format("[BinaryData] MSGID:%d, LENGTH:%d, TIME:%llu, DIFF: 0", id, length, counter);
  lastTimingFrameNs_ = now;
  return text;
}

// During a fast replay the descriptive texts are limited to one per 400 ms, like the echoed
// lines; the "..." mark stands for those left out.
void CReceiverStream::PostFrameText(std::string text) {
  if (!context_.showFrameTexts || !context_.sink) return;
  bool throttled = replaying_ && context_.replay && context_.clock && context_.replay->Fast();
  if (throttled && !frameTexts_.Admit(static_cast<int64_t>(context_.clock->SteadyMilliseconds())))
    return;
  if (frameTexts_.TakeSkipped())
    context_.sink->Post(MakeLinkMessage(LinkTarget::MainFrame, WM_OUTPUT_TEXT,
                                        static_cast<int>(OutputKind::EllipsisMark)));
  PostOutputText(*context_.sink, std::move(text));
}

void CReceiverStream::Report(std::string_view what, std::string_view error) {
  if (!context_.sink) return;
  ReportLastError(*context_.sink, context_.state ? &context_.state->memoryDumpActive : nullptr,
                  what, error);
}

void CReceiverStream::ResetForOpen() {
  ring_.Clear();
  configReply_.fill(0);
  raw_.clear();
  flushServed_ = false;
  decoder_.Reset();
  lastTimingFrameNs_.reset();
  frameTexts_.Reset();
}

void CReceiverStream::SetSourceName(std::string path) {
  std::lock_guard lock(mutex_);
  sourceName_ = std::move(path);
}

std::string CReceiverStream::SourceName() const {
  std::lock_guard lock(mutex_);
  return sourceName_;
}

void CReceiverStream::SetStatusText(std::string text) {
  std::lock_guard lock(mutex_);
  statusText_ = std::move(text);
}

std::string CReceiverStream::StatusText() const {
  std::lock_guard lock(mutex_);
  return statusText_;
}

void CReceiverStream::SetOpenFailure(std::string reason) {
  std::lock_guard lock(mutex_);
  openFailure_ = std::move(reason);
}

std::string CReceiverStream::OpenFailure() const {
  std::lock_guard lock(mutex_);
  return openFailure_;
}

std::string CReceiverStream::TimeOfDay() const {
  if (!context_.clock) return "00:00:00";
  platform::SystemTime time = context_.clock->LocalTime();
  return Format("%02d:%02d:%02d", time.hour, time.minute, time.second);
}

bool CReceiverStream::WorkerRunning() const {
  return !workerDone_.IsSet();
}

bool CReceiverStream::WaitForWorker(int timeoutMs) {
  std::lock_guard lock(workerMutex_);
  if (!worker_.joinable()) return true;
  if (!workerDone_.Wait(timeoutMs)) return false;
  worker_.join();
  return true;
}

void CReceiverStream::StartWorker(std::function<void()> body) {
  std::lock_guard lock(workerMutex_);
  workerDone_.Reset();
  worker_ = std::thread([this, body = std::move(body)] {
    body();
    workerDone_.Set();
  });
}

void CReceiverStream::Stop() {
  stopEvent_.Set();
  if (!WaitForWorker(kStopWaitMs)) Report("Stop Connection Timeout");
  open_ = false;
}

void CReceiverStream::EndOfLink() {
  if (context_.recording && context_.recording->Records(RecordRaw)) FlushRaw();
  raw_.clear();
  if (context_.linkEnded) context_.linkEnded();
}

bool CReceiverStream::OpenReplay() {
  if (open_) return true;
  // A second replay worker never runs beside the first.
  if (!WaitForWorker(kStopWaitMs)) {
    Report("Stop Connection Timeout");
    SetOpenFailure("Stop Connection Timeout");
    return false;
  }
  std::string path = SourceName();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    // The data thread reports it, once for the attempts in a row.
    SetOpenFailure(platform::ErrorText(errno));
    SetStatusText(Format("[Demo FileName]%s Open Failed", path.c_str()));
    return false;
  }
  SetOpenFailure({});
  ResetForOpen();
  replaying_ = true;
  open_ = true;
  stopEvent_.Reset();
  int counter = openCounter_++;
  SetStatusText(
      Format("[Demo FileName]%s, [Time]%s, [NO]%d", path.c_str(), TimeOfDay().c_str(), counter));
  if (context_.connection) context_.connection->Set("DEMO", counter);
  StartWorker([this, file] { ReplayThreadProc(file); });
  return true;
}

void CReceiverStream::ReplayThreadProc(std::FILE* file) {
  bool endOfFile = ReplayBytes(file);
  if (endOfFile) {
    WaitUntilCollected();
    bool loop = context_.replay && context_.replay->loop.load();
    if (!loop && !stopEvent_.IsSet() && context_.replayFinished) context_.replayFinished();
  }
  open_ = false;
  std::fclose(file);
  EndOfLink();
}

// True at the end of the file, false when stopped. The pause after every speed bytes waits on
// the stop event, so a stop never waits for a pause to run out.
bool CReceiverStream::ReplayBytes(std::FILE* file) {
  uint8_t chunk[kReplayChunk];
  uint64_t offset = 0;
  while (!stopEvent_.IsSet()) {
    size_t count = std::fread(chunk, 1, sizeof chunk, file);
    if (count == 0) {
      if (std::feof(file)) return true;
      std::clearerr(file);
      if (stopEvent_.Wait(kReadRetryMs)) return false;
      continue;
    }
    for (size_t i = 0; i < count; ++i) {
      OnByte(chunk[i]);
      ++offset;
      int speed = context_.replay ? context_.replay->speed.load(std::memory_order_relaxed)
                                  : kMaxReplaySpeed;
      speed = std::clamp(speed, kMinReplaySpeed, kMaxReplaySpeed);
      if (offset % static_cast<uint64_t>(speed) != 0) continue;
      int pause = ReplayPauseMs(speed);
      if (pause > 0 && stopEvent_.Wait(pause)) return false;
    }
  }
  return false;
}

// Waits until the data thread has collected the last lines, however long a busy machine keeps it
// on the lines before them: ending the link earlier would drop the rest of the file. Every way
// the data thread stops collecting (another source, Stop, its exit) stops this link first.
void CReceiverStream::WaitUntilCollected() {
  while (!ring_.AllCollected())
    if (stopEvent_.Wait(kEndOfFileCheckMs)) return;
}
