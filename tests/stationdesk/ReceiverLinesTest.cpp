// The receiver's own lines (ASCII logs, abbreviated replies) and NMEA sentences right behind
// binary bytes of another protocol, chance frame starts and cut frames, on streams built from
// real frames and read in pieces of 1 and of 4096 bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "stationdesk/core/CFrameDecoder.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/stationdesk/FrameFixtures.h"
#include "tests/stationdesk/ReceiverLineStreams.h"

using namespace fixtures;

namespace {

struct Lines : IFrameDecoderSink {
  std::vector<std::string> lines;
  size_t frames = 0;
  void OnLine(std::span<const uint8_t> line) override {
    lines.emplace_back(line.begin(), line.end());
  }
  void OnFrame(FrameKind, std::span<const uint8_t>) override { ++frames; }
};

// The lines that begin as the receiver's lines and sentences do: the binary bytes of another
// protocol before a line feed in them make a line of their own, which is no loss.
std::vector<std::string> ReceiverLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines)
    if (!line.empty() && (line[0] == '$' || line[0] == '#' || line[0] == '<')) kept.push_back(line);
  return kept;
}

Lines DecodeIn(const Bytes& stream, size_t piece) {
  Lines out;
  CFrameDecoder decoder(out);
  for (size_t at = 0; at < stream.size(); at += piece)
    decoder.FeedBytes(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
  return out;
}

std::vector<std::string> WithLineEnds(const std::vector<std::string>& lines) {
  std::vector<std::string> ended;
  for (const std::string& line : lines) ended.push_back(line + "\r\n");
  return ended;
}

struct LineCase {
  const char* name;
  Bytes stream;
  std::vector<std::string> lines;  // every line given, without "\r\n"
};

class ReceiverLinesBehindBinary : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReceiverLinesBehindBinary, ArriveWholeAndAlone) {
  const LineCase& c = GetParam();
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{61}, size_t{4096}})
    EXPECT_EQ(ReceiverLines(DecodeIn(c.stream, piece).lines), WithLineEnds(c.lines))
        << "in pieces of " << piece;
}

INSTANTIATE_TEST_SUITE_P(
    RealFrames, ReceiverLinesBehindBinary,
    ::testing::Values(
        LineCase{"HeadingLogBehindUbx",
                 Concat({RealUbxFrame(), Text(HeadingLog() + "\r\n")}),
                 {HeadingLog()}},
        LineCase{"ReceiversOwnLogsBehindUbx",
                 Concat({RealUbxFrame(), Text(std::string(kRealPositionLog) + "\r\n"),
                         RealUbxFrame(), Text(std::string(kRealVersionLog) + "\r\n")}),
                 {kRealPositionLog, kRealVersionLog}},
        LineCase{
            "HeadingLogBehindUbxAndAChanceCmrStart",
            Concat({RealUbxFrame(), Bytes{0x02, 0x00, 0x00, 0x30}, Text(HeadingLog() + "\r\n")}),
            {HeadingLog()}},
        LineCase{"ReplyBehindUbxAndAChanceRtcm3Start",
                 Concat({RealUbxFrame(), Bytes{0xD3, 0x00, 0x40}, Text("<OK\r\n")}),
                 {"<OK"}},
        LineCase{
            "ListRepliesBehindUbx",
            Concat({RealUbxFrame(), Text("<loglist COM1\r\n"), RealUbxFrame(), Text("<     1\r\n"),
                    RealUbxFrame(), Text("<COM1 GPGGA ONTIME 1.000000 0.000000 NOHOLD\r\n")}),
            {"<loglist COM1", "<     1", "<COM1 GPGGA ONTIME 1.000000 0.000000 NOHOLD"}},
        LineCase{"LogsBehindACutRtcm3Frame",
                 Concat({CutRtcm3Frame(), Text(AveragingLog() + "\r\n"), CutRtcm3Frame(),
                         Text(HeadingLog() + "\r\n")}),
                 {AveragingLog(), HeadingLog()}},
        LineCase{"LogsAndRepliesBehindACorruptedRtcm3Frame",
                 Concat({CorruptedRtcm3Stream(), Text(HeadingLog() + "\r\n"),
                         CorruptedRtcm3Stream(), Text("<OK\r\n")}),
                 {HeadingLog(), "<OK"}},
        LineCase{"SentenceWinsOverAReplyFormInTheFrameBytes",
                 Concat({SfrbxFrameEndingLessThanZ(), Text(std::string(kGngga) + "\r\n")}),
                 {kGngga}},
        LineCase{"EpochBehindACutReceiverFrame",
                 Concat({CutReceiverFrame(), Text(EpochText()), RealReceiverFrame()}),
                 EpochSentences()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiverLinesBehindBinary, TheStreamsAreBuiltAsClaimed) {
  const Bytes sfrbx = SfrbxFrameEndingLessThanZ();
  ASSERT_GE(sfrbx.size(), 8u);
  EXPECT_EQ(sfrbx[2], 0x02);
  EXPECT_EQ(sfrbx[3], 0x13);
  EXPECT_EQ(Bytes(sfrbx.end() - 3, sfrbx.end()), (Bytes{0x0A, 0x3C, 0x5A}));
  EXPECT_TRUE(UbxChecksumHolds(sfrbx));
  EXPECT_TRUE(UbxChecksumHolds(RealUbxFrame()));
  const Bytes cut = CutReceiverFrame();
  ASSERT_EQ(cut.size(), 28u);
  EXPECT_EQ(cut[3] + (cut[8] | cut[9] << 8), 1500);
  // The cut frame's claimed end falls in the epoch's 25th sentence.
  const std::vector<std::string> epoch = EpochSentences();
  ASSERT_EQ(epoch.size(), 35u);
  size_t first24 = 0;
  for (size_t i = 0; i < 24; ++i) first24 += epoch[i].size() + 2;
  EXPECT_LT(cut.size() + first24, 1504u);
  EXPECT_GT(cut.size() + first24 + epoch[24].size() + 2, 1504u);
}

// A frame that passes its check keeps the text inside it: a downloaded file's lines are its body.
TEST(ReceiverLinesBehindBinary, AWholeFrameKeepsTheLinesItCarries) {
  const Bytes frame = BinaryLog(0x6677, Text(std::string(kGngga) + "\r\n"));
  for (size_t piece : {size_t{1}, size_t{4096}}) {
    Lines out = DecodeIn(Concat({frame, Text("after\r\n")}), piece);
    EXPECT_EQ(out.lines, (std::vector<std::string>{"after\r\n"})) << piece;
    EXPECT_EQ(out.frames, 1u) << piece;
  }
}

// The frame that follows the cut one's lines is found, and the partial sentence at the cut
// frame's claimed end arrives whole.
TEST(ReceiverLinesBehindBinary, ACutFrameGivesBackEveryLineAndTheFramesAfterIt) {
  const std::vector<std::string> epoch = EpochSentences();
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{61}, size_t{4096}}) {
    Lines out = DecodeIn(Concat({CutReceiverFrame(), Text(EpochText()), RealReceiverFrame(),
                                 CutReceiverFrame(), Text(EpochText())}),
                         piece);
    std::vector<std::string> twice = WithLineEnds(epoch);
    const std::vector<std::string> once = twice;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(out.lines, twice) << piece;
    EXPECT_EQ(out.frames, 1u) << piece;
  }
}

}  // namespace
