#include "stationdesk/core/CFrameDecoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/gnss/BitCursor.h"
#include "stationdesk/core/gnss/ByteReader.h"
#include "stationdesk/core/gnss/Crc24q.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

constexpr uint8_t kBinarySync0 = 0xAA;
constexpr uint8_t kBinarySync1 = 0x44;
constexpr uint8_t kBinarySync2 = 0x12;
constexpr uint8_t kRtcm3Preamble = 0xD3;
constexpr uint8_t kCmrStx = 0x02;
constexpr uint8_t kCmrEtx = 0x03;
constexpr uint8_t kRtcm2Plain = 'f';
constexpr uint8_t kRtcm2Inverted = 'Y';
constexpr size_t kBinaryHeaderMinimum = 10;
constexpr int kBinaryTotalLimit = 32768;
constexpr unsigned kReleasedLine = 0x100;

bool IsSixOfEight(uint8_t byte) {
  return (byte & 0xC0) == 0x40;
}

}  // namespace

CFrameDecoder::CFrameDecoder(IFrameDecoderSink& sink, const std::atomic<bool>* memoryDump)
    : sink_(sink), memoryDump_(memoryDump) {
  buffer_.reserve(4096);
}

void CFrameDecoder::Reset() {
  buffer_.clear();
  pending_.clear();
  releasedLines_.clear();
  heldLines_.clear();
  frameStart_ = 0;
  frameTotal_ = 0;
  state_ = DecoderText;
  lastKind_ = FrameKind::None;
  runKind_ = FrameKind::None;
  runLength_ = 0;
  goodLines_.Reset();
  goodLineDue_ = false;
  resync_ = false;
  candidateInResync_ = false;
  lineOverflow_ = false;
  searchUntilLive_ = false;
  candidateInSearch_ = false;
  ResetRtcm2();
  rtcm2Word_ = 0;
  rtcm2Continues_ = false;
}

void CFrameDecoder::FeedByte(uint8_t byte) {
  goodLineDue_ = goodLines_.Feed(byte);
  DecodeByte(byte);
  DrainPending();
  // Without a stream kind the search for a frame ends with the failed frame's own bytes.
  if (searchUntilLive_) {
    searchUntilLive_ = false;
    resync_ = false;
  }
  // Swallowed by a frame candidate or dropped by a resync: the line is text all the same. A
  // receiver binary frame is the exception: its body may carry any text (a downloaded file's
  // NMEA, say), and its CRC decides.
  if (goodLineDue_ && InReceiverFrame())
    HoldGoodLine(buffer_.size() - 1);
  else if (goodLineDue_)
    TakeGoodLine();
  goodLineDue_ = false;
}

void CFrameDecoder::DrainPending() {
  while (!pending_.empty()) {
    const unsigned next = pending_.front();
    pending_.pop_front();
    if (next >= kReleasedLine)
      PassOnLine(releasedLines_[next - kReleasedLine]);
    else
      DecodeByte(static_cast<uint8_t>(next));
  }
  releasedLines_.clear();
}

void CFrameDecoder::HoldGoodLine(size_t end) {
  const std::string& line = goodLines_.Line();
  if (end >= buffer_.size() || buffer_[end] != '\n' || end + 1 < frameStart_ + 1 + line.size())
    return;
  heldLines_.push_back({end, line});
}

// The line so far is the good line the watch found, byte for byte: no binary bytes before it,
// and no head of it lost to a failed frame candidate.
bool CFrameDecoder::LineIsGoodLine() const {
  const std::string_view good(goodLines_.Line());
  const std::string_view line(reinterpret_cast<const char*>(buffer_.data()) + frameStart_,
                              buffer_.size() - frameStart_);
  return !lineOverflow_ && line.size() + 1 == good.size() && good.starts_with(line);
}

bool CFrameDecoder::InReceiverFrame() const {
  return state_ == DecoderBinaryFrame && buffer_.size() >= frameStart_ + 3 &&
         buffer_[frameStart_] == kBinarySync0 && buffer_[frameStart_ + 1] == kBinarySync1 &&
         buffer_[frameStart_ + 2] == kBinarySync2;
}

// A good line proves that the frame candidate around it was chance bytes, and that the stream
// is text again.
void CFrameDecoder::TakeGoodLine() {
  goodLineDue_ = false;
  PassOnLine(goodLines_.Line());
}

void CFrameDecoder::PassOnLine(std::string_view line) {
  ClearFrame();
  rtcm2Word_ = 0;
  resync_ = false;
  searchUntilLive_ = false;
  EndStreamKind();
  sink_.OnLine(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
}

void CFrameDecoder::EndStreamKind() {
  lastKind_ = FrameKind::None;
  runKind_ = FrameKind::None;
  runLength_ = 0;
}

// While resynchronising, a receiver binary frame may start too: its three sync bytes keep text
// out, and binary logs between the stream's frames are not lost.
bool CFrameDecoder::StartsFrame(uint8_t byte) const {
  if (!resync_ || lastKind_ == FrameKind::None || byte == kBinarySync0)
    return byte == kBinarySync0 || byte == kRtcm3Preamble || byte == kCmrStx;
  return (byte == kRtcm3Preamble && lastKind_ == FrameKind::Rtcm3) ||
         (byte == kCmrStx && lastKind_ == FrameKind::Cmr);
}

void CFrameDecoder::FeedBytes(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    size_t taken = pending_.empty() ? TakeFrameBody(bytes) : 0;
    if (taken == 0) {
      FeedByte(bytes.front());
      taken = 1;
    }
    bytes = bytes.subspan(taken);
  }
}

// Appends the bytes of a binary or RTCM 3 frame of known length up to (not including) its last
// byte, which then completes the frame in the byte-wise path. The "stopdownload" echo is looked
// for in what was appended. Returns the number of bytes taken.
size_t CFrameDecoder::TakeFrameBody(std::span<const uint8_t> bytes) {
  if (state_ != DecoderBinaryFrame || frameTotal_ == 0) return 0;
  if (memoryDump_ && memoryDump_->load(std::memory_order_relaxed)) return 0;
  const uint8_t first = buffer_[frameStart_];
  size_t frameSize = first == kRtcm3Preamble ? frameTotal_ + 3 : frameTotal_ + 4;
  size_t count = buffer_.size() - frameStart_;
  if (first == kCmrStx || count + 1 >= frameSize) return 0;
  size_t take = std::min(bytes.size(), frameSize - count - 1);
  // The run stops after an echo, before the line watch sees a byte: bytes left for the
  // byte-wise path must reach the watch once, as they do fed one by one.
  const size_t echoEnd = StopDownloadEchoEnd(bytes.first(take));
  take = std::min(take, echoEnd);
  // A good line's end inside an RTCM 3 candidate goes the byte-wise way, which ends the
  // candidate.
  for (size_t i = 0; i < take; ++i) {
    if (first == kRtcm3Preamble && goodLines_.WouldEndGoodLine(bytes[i])) {
      take = i;
      break;
    }
    if (goodLines_.Feed(bytes[i]) && first == kBinarySync0)
      heldLines_.push_back({buffer_.size() + i, goodLines_.Line()});
  }
  if (take == 0) return 0;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
  if (take == echoEnd) BreakOutStopDownload();
  return take;
}

// Where the first "stopdownload" echo in the frame so far and then these bytes ends, counted in
// these bytes; past their end when there is none.
size_t CFrameDecoder::StopDownloadEchoEnd(std::span<const uint8_t> bytes) const {
  const size_t echoSize = kStopDownloadEchoLine.size();
  const size_t body = buffer_.size() - (frameStart_ + 1);
  const size_t tailSize = std::min(body, echoSize - 1);
  // The echo may begin in the frame's last bytes: those and the first new bytes, searched
  // together.
  std::string seam(reinterpret_cast<const char*>(buffer_.data()) + buffer_.size() - tailSize,
                   tailSize);
  seam.append(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), echoSize - 1));
  const size_t inSeam = seam.find(kStopDownloadEchoLine);
  if (inSeam != std::string::npos) return inSeam + echoSize - tailSize;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const size_t inBytes = text.find(kStopDownloadEchoLine);
  return inBytes == std::string_view::npos ? bytes.size() + 1 : inBytes + echoSize;
}

bool CFrameDecoder::StartsRtcm2(uint8_t byte) const {
  if (byte != kRtcm2Plain && byte != kRtcm2Inverted) return false;
  return !resync_ || lastKind_ == FrameKind::Rtcm2 || lastKind_ == FrameKind::None;
}

void CFrameDecoder::BeginCandidate(int state) {
  candidateInResync_ = resync_;
  candidateInSearch_ = searchUntilLive_;
  frameStart_ = buffer_.size();
  frameTotal_ = 0;
  state_ = state;
  resync_ = false;
}

int CFrameDecoder::DecodeByte(uint8_t byte) {
  bool rtcm2Continues = rtcm2Continues_;
  rtcm2Continues_ = false;
  if (memoryDump_ && memoryDump_->load(std::memory_order_relaxed)) {
    ForceText();
  } else if (state_ == DecoderText) {
    if (StartsFrame(byte))
      BeginCandidate(DecoderBinaryFrame);
    else if (StartsRtcm2(byte)) {
      BeginCandidate(DecoderRtcm2Candidate);
      // The previous word's parity bits only mean something right after an RTCM 2 frame.
      if (!rtcm2Continues) rtcm2Word_ = 0;
    }
  }
  if (resync_) return 0;

  switch (state_) {
    case DecoderBinaryFrame:
      return CompleteBinaryFrame(byte);
    case DecoderRtcm2Candidate:
      return InputRtcm2(byte);
    case DecoderRtcm2Frame:
      return ContinueRtcm2(byte);
    default:
      return TextByte(byte);
  }
}

std::span<const uint8_t> CFrameDecoder::FrameBytes() const {
  return std::span<const uint8_t>(buffer_).subspan(frameStart_);
}

// The frame kind is known from its first bytes; each kind says when it is whole.
int CFrameDecoder::CompleteBinaryFrame(uint8_t byte) {
  buffer_.push_back(byte);
  size_t count = buffer_.size() - frameStart_;
  int step = BinaryFrameStep(count);
  if (step == 1 && EndsWithStopDownloadEcho()) return BreakOutStopDownload();
  return step == 1 ? 0 : step;
}

// 1 collecting, 0 complete, -1 failed.
int CFrameDecoder::BinaryFrameStep(size_t count) {
  const uint8_t* frame = buffer_.data() + frameStart_;
  const ByteReader reader(std::span<const uint8_t>(frame, count));
  if (frame[0] == kCmrStx) {
    if (count < 4) return 1;
    size_t length = size_t{frame[3]} + 4;
    if (count < length + 2) return 1;
    bool good = frame[length + 1] == kCmrEtx && Checksum8(frame + 1, length - 1) == frame[length];
    return good ? Complete(FrameKind::Cmr) : FailFrame();
  }
  if (count < 3) {
    // A start byte whose next byte cannot follow it is text: 0xAA without 0x44, or 0xD3 whose
    // next byte has any of the six reserved bits set (every text character does).
    if (count == 2 && frame[0] == kBinarySync0 && frame[1] != kBinarySync1) return DropCandidate();
    if (count == 2 && frame[0] == kRtcm3Preamble && (frame[1] & 0xFC) != 0) return DropCandidate();
    return 1;
  }
  if (frame[0] == kRtcm3Preamble) {
    if (frameTotal_ == 0)
      frameTotal_ = static_cast<uint32_t>(BitCursor(frame, count).UAt(14, 10)) + 3;
    if (count < frameTotal_ + 3) return 1;
    bool good = reader.U24be(frameTotal_) == Crc24q(frame, frameTotal_);
    return good ? Complete(FrameKind::Rtcm3) : FailFrame();
  }
  if (frame[0] != kBinarySync0 || frame[1] != kBinarySync1 || frame[2] != kBinarySync2)
    return DropCandidate();
  if (count < kBinaryHeaderMinimum) return 1;
  if (frameTotal_ == 0) {
    size_t headerLength = frame[3] == 0 ? kBinaryHeaderMinimum : frame[3];
    size_t total = headerLength + reader.U16le(8).value_or(0);
    // A header too short to hold its own length field, or a total beyond the 16-bit signed
    // range, can never match.
    if (total >= kBinaryTotalLimit || total + 4 < count) return FailFrame();
    frameTotal_ = total;
  }
  if (count < frameTotal_ + 4) return 1;
  bool good = reader.U32le(frameTotal_) == Crc32(frame, frameTotal_);
  return good ? Complete(FrameKind::Binary) : FailFrame();
}

bool CFrameDecoder::EndsWithStopDownloadEcho() const {
  size_t count = buffer_.size() - frameStart_;
  if (count <= kStopDownloadEchoLine.size()) return false;
  return std::memcmp(buffer_.data() + buffer_.size() - kStopDownloadEchoLine.size(),
                     kStopDownloadEchoLine.data(), kStopDownloadEchoLine.size()) == 0;
}

int CFrameDecoder::BreakOutStopDownload() {
  size_t echoStart = buffer_.size() - kStopDownloadEchoLine.size();
  // The echo is the good line the watch saw end here.
  if (pending_.empty()) goodLineDue_ = false;
  sink_.OnLine(std::span<const uint8_t>(buffer_).subspan(echoStart));
  ClearFrame();
  return 0;
}

void CFrameDecoder::CountStreamFrame(FrameKind kind) {
  runLength_ = kind == runKind_ ? runLength_ + 1 : 1;
  runKind_ = kind;
  if (runLength_ > 1) lastKind_ = kind;
}

int CFrameDecoder::Complete(FrameKind kind) {
  if (kind != FrameKind::Binary) CountStreamFrame(kind);
  rtcm2Continues_ = kind == FrameKind::Rtcm2;
  sink_.OnFrame(kind, FrameBytes());
  ClearFrame();
  resync_ = false;
  return 0;
}

// The failed frame's bytes after its first are searched again for a frame start; their text is
// not text. With a stream kind known, later text is dropped too, until a byte that can start a
// frame of that kind.
int CFrameDecoder::FailFrame() {
  std::vector<unsigned> salvage = SalvageOfFailedFrame();
  ClearFrame();
  resync_ = true;
  searchUntilLive_ = lastKind_ == FrameKind::None;
  Refeed(salvage);
  return -1;
}

// A candidate that never showed its preamble or sync was text: its first byte stays in the line
// (or is dropped again while resynchronising) and the bytes after it are decoded again.
int CFrameDecoder::DropCandidate() {
  const std::vector<unsigned> rest(buffer_.begin() + static_cast<std::ptrdiff_t>(frameStart_) + 1,
                                   buffer_.end());
  bool wasResyncing = candidateInResync_;
  buffer_.resize(wasResyncing ? frameStart_ : frameStart_ + 1);
  frameStart_ = 0;
  frameTotal_ = 0;
  state_ = DecoderText;
  ResetRtcm2();
  rtcm2Word_ = 0;
  resync_ = wasResyncing;
  searchUntilLive_ = wasResyncing && candidateInSearch_;
  if (!resync_ && buffer_.size() > kMaxLine) {
    buffer_.resize(kMaxLine);
    lineOverflow_ = true;
  }
  Refeed(rest);
  return wasResyncing ? 0 : 1;
}

// The failed frame's bytes after its first, each good line it held replaced by its mark: the
// line is passed on in its place, and its bytes are not decoded again.
std::vector<unsigned> CFrameDecoder::SalvageOfFailedFrame() {
  std::vector<unsigned> salvage;
  size_t from = frameStart_ + 1;
  auto copyUpTo = [&](size_t to) {
    salvage.insert(salvage.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(from),
                   buffer_.begin() + static_cast<std::ptrdiff_t>(to));
  };
  for (HeldLine& held : heldLines_) {
    const size_t start = held.end + 1 - held.line.size();
    if (start < from || held.end >= buffer_.size()) continue;
    copyUpTo(start);
    salvage.push_back(kReleasedLine + static_cast<unsigned>(releasedLines_.size()));
    releasedLines_.push_back(std::move(held.line));
    from = held.end + 1;
  }
  copyUpTo(buffer_.size());
  return salvage;
}

void CFrameDecoder::Refeed(std::span<const unsigned> items) {
  pending_.insert(pending_.begin(), items.begin(), items.end());
}

void CFrameDecoder::ClearFrame() {
  buffer_.clear();
  heldLines_.clear();
  frameStart_ = 0;
  frameTotal_ = 0;
  state_ = DecoderText;
  lineOverflow_ = false;
  ResetRtcm2();
}

void CFrameDecoder::ResetRtcm2() {
  rtcm2Bits_ = 0;
  rtcm2Preamble_ = false;
  rtcm2Decoded_ = 0;
  rtcm2Length_ = 0;
}

void CFrameDecoder::ForceText() {
  if (state_ != DecoderText) {
    frameStart_ = 0;
    frameTotal_ = 0;
    state_ = DecoderText;
    ResetRtcm2();
    heldLines_.clear();
    if (buffer_.size() > kMaxLine) {
      buffer_.resize(kMaxLine);
      lineOverflow_ = true;
    }
  }
  resync_ = false;
  searchUntilLive_ = false;
}

int CFrameDecoder::InputRtcm2(uint8_t byte) {
  buffer_.push_back(byte);
  size_t count = buffer_.size() - frameStart_;
  if (!IsSixOfEight(byte)) return rtcm2Preamble_ ? FailFrame() : DropCandidate();
  Rtcm2Step step = AssembleRtcm2(byte);
  if (step == Rtcm2Step::Failed) return FailFrame();
  if (step == Rtcm2Step::Complete) return Complete(FrameKind::Rtcm2);
  if (!rtcm2Preamble_ && count >= 5) return DropCandidate();
  if (count >= 10) state_ = DecoderRtcm2Frame;
  return 0;
}

int CFrameDecoder::ContinueRtcm2(uint8_t byte) {
  buffer_.push_back(byte);
  Rtcm2Step step = AssembleRtcm2(byte);
  if (step == Rtcm2Step::Failed) return FailFrame();
  if (step == Rtcm2Step::Complete) return Complete(FrameKind::Rtcm2);
  return 0;
}

// 6-of-8 bytes into 30-bit words, least significant data bit first.
CFrameDecoder::Rtcm2Step CFrameDecoder::AssembleRtcm2(uint8_t byte) {
  if (!IsSixOfEight(byte)) return Rtcm2Step::Failed;
  uint8_t data[3];
  for (int bit = 0; bit < 6; ++bit) {
    rtcm2Word_ = (rtcm2Word_ << 1) | ((byte >> bit) & 1u);
    if (!rtcm2Preamble_) {
      uint32_t preamble = (rtcm2Word_ >> 22) & 0xFF;
      if (rtcm2Word_ & 0x40000000u) preamble ^= 0xFF;
      if (preamble == 0x66 && CheckGpsWordParity(rtcm2Word_, data)) {
        std::copy(data, data + 3, rtcm2Frame_.begin());
        rtcm2Decoded_ = 3;
        rtcm2Bits_ = 0;
        rtcm2Preamble_ = true;
      }
      continue;
    }
    if (++rtcm2Bits_ < 30) continue;
    rtcm2Bits_ = 0;
    if (!CheckGpsWordParity(rtcm2Word_, data)) {
      rtcm2Word_ &= 3;
      return Rtcm2Step::Failed;
    }
    std::copy(data, data + 3, rtcm2Frame_.begin() + static_cast<std::ptrdiff_t>(rtcm2Decoded_));
    rtcm2Decoded_ += 3;
    if (rtcm2Decoded_ == 6) rtcm2Length_ = static_cast<size_t>(rtcm2Frame_[5] >> 3) * 3 + 6;
    if (rtcm2Decoded_ >= 6 && rtcm2Decoded_ == rtcm2Length_) {
      rtcm2Word_ &= 3;
      return Rtcm2Step::Complete;
    }
  }
  return Rtcm2Step::Collecting;
}

// Lines are bounded while they are assembled: beyond 256 bytes only the line feed is awaited.
int CFrameDecoder::TextByte(uint8_t byte) {
  size_t length = buffer_.size() - frameStart_;
  if (byte != '\n') {
    if (length >= kMaxLine) {
      lineOverflow_ = true;
      return 1;
    }
    buffer_.push_back(byte);
    return 1;
  }
  // A good line is taken whole: a sentence right behind another protocol's bytes is shown
  // without them, and one whose head a failed frame candidate took is shown with it. (Only at
  // the line feed just received: an earlier one may come again in a failed frame's bytes.)
  if (goodLineDue_ && pending_.empty()) {
    if (!LineIsGoodLine()) {
      TakeGoodLine();
      return 0;
    }
    goodLineDue_ = false;  // the line is the good line itself
  }
  if (lineOverflow_ || length + 1 > kMaxLine) {
    buffer_.resize(frameStart_ + kMaxLine - kCutLineEnd.size());
    buffer_.insert(buffer_.end(), kCutLineEnd.begin(), kCutLineEnd.end());
  } else {
    buffer_.push_back(byte);
  }
  sink_.OnLine(FrameBytes());
  ClearFrame();
  return 0;
}
