// The receiver byte stream as a link receives it: the framer with Stationdesk's frame table and
// its handlers, the configuration and Wi-Fi reply codecs among them. The bytes come in pieces whose
// sizes the input's first byte chooses; the framer alone must give the same lines and frames fed in
// those pieces as fed byte by byte.

#include "platform/ManualClock.h"
#include "stationdesk/config/ConfigReplyCodecs.h"
#include "stationdesk/config/WifiCodec.h"
#include "stationdesk/core/CFrameDecoder.h"
#include "stationdesk/core/CFrameDispatchTable.h"
#include "stationdesk/core/CReceiverStream.h"
#include "stationdesk/core/FrameTables.h"
#include "stationdesk/core/LinkContext.h"
#include "stationdesk/core/ReceiverState.h"
#include "tests/fuzz/DroppingLinkSink.h"
#include "tests/fuzz/FrameChecksums.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <span>
#include <string>

namespace {

// Everything the framer gives, in order, as one text to compare.
class Transcript : public IFrameDecoderSink {
 public:
  void OnLine(std::span<const uint8_t> line) override { Add('L', line); }
  void OnFrame(FrameKind kind, std::span<const uint8_t> frame) override {
    Add(static_cast<char>('0' + static_cast<int>(kind)), frame);
  }
  std::string text;

 private:
  void Add(char tag, std::span<const uint8_t> bytes) {
    text += tag;
    text += std::to_string(bytes.size());
    text.append(bytes.begin(), bytes.end());
  }
};

// A stream and what it needs, built once: the line ring alone is megabytes. Each input starts
// on it as a new link does.
class ReopenedStream : public CReceiverStream {
 public:
  using CReceiverStream::CReceiverStream;
  void Reopen() { ResetForOpen(); }
};

enum Program { kStationdesk, kLogfetcher };

struct Link {
  explicit Link(Program program)
      : table(program == kStationdesk ? MakeStationdeskFrameTable() : MakeLogfetcherFrameTable()) {
    InstallConfigReplyCodecs(codecs, wifi);
  }
  DroppingLinkSink sink;
  ReceiverState state;
  RecordingFlags recording;
  WifiReplyAreas wifi;
  ReplyCodecs codecs;
  CFrameDispatchTable table;
  platform::ManualClock clock;
  ConnectionIdentity connection;
  ReplaySettings replay;
  ReopenedStream stream{Context()};

  LinkContext Context() {
    return LinkContextOn(sink, state, recording, table, codecs, clock, connection, replay);
  }
};

template <Program program>
Link& TheLink() {
  static Link link(program);
  return link;
}

std::vector<std::span<const uint8_t>> Pieces(std::span<const uint8_t> bytes, uint8_t seed) {
  std::vector<std::span<const uint8_t>> pieces;
  size_t size = 1 + seed % 61;
  while (!bytes.empty()) {
    const size_t take = std::min(size, bytes.size());
    pieces.push_back(bytes.first(take));
    bytes = bytes.subspan(take);
    size = size * 7 % 97 + 1;
  }
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t seed = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);
#ifdef ZELMOR_FIX_CHECKSUMS
  FixReceiverLogCrcs(bytes);
  FixRtcm3Crcs(bytes);
#endif
  const std::vector<std::span<const uint8_t>> pieces = Pieces(bytes, seed);

  Transcript byteWise;
  CFrameDecoder single(byteWise);
  for (uint8_t byte : bytes) single.FeedByte(byte);
  Transcript pieceWise;
  CFrameDecoder runs(pieceWise);
  for (auto piece : pieces) runs.FeedBytes(piece);
  fuzz::Check(byteWise.text == pieceWise.text,
              "the framer gives the same fed in pieces as byte by byte");

  Link& link = (seed & 0x40) ? TheLink<kLogfetcher>() : TheLink<kStationdesk>();
  link.recording.outputType = (seed & 0x80) ? RecordRaw | RecordLogLine | RecordNmea : 0u;
  link.stream.Reopen();
  for (auto piece : pieces) link.stream.OnBytes(piece);
  link.stream.CollectLines();
  return 0;
}
