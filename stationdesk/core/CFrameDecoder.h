#pragma once
// The receiver byte-stream framer: bytes in, text lines and verified frames out. It knows nothing
// of ports, files or windows; each link has its own instance.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stationdesk/core/CutLine.h"
#include "stationdesk/core/GoodLineWatch.h"

// The values are those of the "last stream kind"; receiver binary frames have their own.
enum class FrameKind : uint8_t {
  None = 0,
  Binary = 1,
  Rtcm3 = 2,
  Rtcm2 = 4,
  Cmr = 8,
};

class IFrameDecoderSink {
 public:
  virtual ~IFrameDecoderSink() = default;
  // A complete text line with its line feed, at most 256 bytes (longer lines arrive cut).
  virtual void OnLine(std::span<const uint8_t> line) = 0;
  // A verified frame: for RTCM 2 the received 6-of-8 bytes.
  virtual void OnFrame(FrameKind kind, std::span<const uint8_t> frame) = 0;
};

enum DecoderState : int {
  DecoderText = 0,
  DecoderBinaryFrame = 3,
  DecoderRtcm2Candidate = 4,
  DecoderRtcm2Frame = 5,
};

class CFrameDecoder {
 public:
  static constexpr size_t kMaxLine = kLongestLine;

  // While *memoryDump is set the stream is a memory dump: all text.
  explicit CFrameDecoder(IFrameDecoderSink& sink, const std::atomic<bool>* memoryDump = nullptr);

  // One received byte, with the salvage of failed frames: the bytes of a frame that failed its
  // check are searched again, from the byte after its start, for a frame inside them.
  void FeedByte(uint8_t byte);
  // The same for a run of bytes; the body of a frame whose length is known is taken in one step.
  void FeedBytes(std::span<const uint8_t> bytes);

  // One decoder step: 0 consumed (a line or frame may have completed), 1 added to an unfinished
  // text line, -1 a frame failed its check.
  int DecodeByte(uint8_t byte);

  // Back to the state of a new link.
  void Reset();

 private:
  enum class Rtcm2Step { Collecting, Complete, Failed };

  bool StartsFrame(uint8_t byte) const;
  bool StartsRtcm2(uint8_t byte) const;
  void BeginCandidate(int state);
  int CompleteBinaryFrame(uint8_t byte);
  int InputRtcm2(uint8_t byte);
  int ContinueRtcm2(uint8_t byte);
  Rtcm2Step AssembleRtcm2(uint8_t byte);
  int BinaryFrameStep(size_t count);
  int TextByte(uint8_t byte);
  bool EndsWithStopDownloadEcho() const;
  int BreakOutStopDownload();
  size_t TakeFrameBody(std::span<const uint8_t> bytes);
  size_t StopDownloadEchoEnd(std::span<const uint8_t> bytes) const;
  int Complete(FrameKind kind);
  void CountStreamFrame(FrameKind kind);
  void TakeGoodLine();
  void PassOnLine(std::string_view line);
  void HoldGoodLine(size_t end);
  void DrainPending();
  std::vector<unsigned> SalvageOfFailedFrame();
  bool InReceiverFrame() const;
  bool LineIsGoodLine() const;
  void EndStreamKind();
  int FailFrame();
  int DropCandidate();
  void Refeed(std::span<const unsigned> items);
  void ClearFrame();
  void ResetRtcm2();
  void ForceText();
  std::span<const uint8_t> FrameBytes() const;

  IFrameDecoderSink& sink_;
  const std::atomic<bool>* memoryDump_;
  std::vector<uint8_t> buffer_;
  // Bytes to decode again, and marks (kReleasedLine + index) of the good lines a failed frame held.
  std::deque<unsigned> pending_;
  // Good lines inside the receiver binary frame being assembled: its CRC decides whether they
  // were its body or text that a cut frame must give back. `end` is the line feed's offset.
  struct HeldLine {
    size_t end;
    std::string line;
  };
  std::vector<HeldLine> heldLines_;
  std::vector<std::string> releasedLines_;
  size_t frameStart_ = 0;
  size_t frameTotal_ = 0;
  int state_ = DecoderText;
  FrameKind lastKind_ = FrameKind::None;
  // A stream kind is taken only from frames in a row: one frame can be chance bytes of another
  // protocol, and the kind decides which text a resync drops.
  FrameKind runKind_ = FrameKind::None;
  int runLength_ = 0;
  GoodLineWatch goodLines_;
  bool goodLineDue_ = false;
  bool resync_ = false;
  bool candidateInResync_ = false;
  bool candidateInSearch_ = false;
  // Resynchronising only through the bytes of a failed frame (no stream kind known yet).
  bool searchUntilLive_ = false;
  bool lineOverflow_ = false;

  uint32_t rtcm2Word_ = 0;
  bool rtcm2Continues_ = false;
  unsigned rtcm2Bits_ = 0;
  bool rtcm2Preamble_ = false;
  size_t rtcm2Decoded_ = 0;
  size_t rtcm2Length_ = 0;
  std::array<uint8_t, 33 * 3> rtcm2Frame_{};
};
