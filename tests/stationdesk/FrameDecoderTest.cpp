/*
 * Checks that CFrameDecoder splits a receiver's byte stream into text lines and binary frames, and
 * that Crc24q agrees with a slow bitwise reference. Streams are put together from the fixture
 * builders; Decode then runs each one through the decoder at several chunk sizes and returns what
 * a collecting sink received. A table of cases covers mixed formats, damaged frames and the text
 * around them, and the single tests after it look at frame bytes, line length, dump mode and
 * random junk. Each run builds its own sink and decoder, so no case depends on the one before it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "stationdesk/core/CFrameDecoder.h"
#include "stationdesk/core/gnss/Crc24q.h"
#include "tests/stationdesk/FrameFixtures.h"

using namespace fixtures;

namespace {

// Lines and frames go into two separate lists, so a test sees the order within each list but not
// whether a line came before or after a frame.
struct Decoded {
  std::vector<std::string> lines;
  std::vector<std::pair<FrameKind, Bytes>> frames;
};

class CollectingSink : public IFrameDecoderSink {
 public:
  Decoded out;
  void OnLine(std::span<const uint8_t> line) override {
    // Copies the bytes out of the span, so the result does not depend on the decoder's buffer once
    // the call has returned.
    out.lines.emplace_back(line.begin(), line.end());
  }
  void OnFrame(FrameKind kind, std::span<const uint8_t> frame) override {
    out.frames.emplace_back(kind, Bytes(frame.begin(), frame.end()));
  }
};

// Feeds one decoder in runs of chunk bytes, the last run cut to what is left: 20 bytes with chunk
// 7 go in as 7, 7 and 6. chunk must not be 0, or the loop would not advance.
Decoded DecodeInChunks(const Bytes& stream, size_t chunk, const std::atomic<bool>* dump) {
  CollectingSink sink;
  CFrameDecoder decoder(sink, dump);
  for (size_t at = 0; at < stream.size(); at += chunk)
    decoder.FeedBytes(std::span(stream).subspan(at, std::min(chunk, stream.size() - at)));
  return sink.out;
}

// Byte by byte, and in runs of bytes, which must give the same.
Decoded Decode(const Bytes& stream, const std::atomic<bool>* dump = nullptr) {
  CollectingSink sink;
  CFrameDecoder decoder(sink, dump);
  for (uint8_t b : stream) decoder.FeedByte(b);
  // Runs of 7 can break a header or checksum in the middle, while stream.size() + 1 exceeds the
  // stream, so all of it goes in with one call. The byte by byte result is the yardstick and is
  // what the test gets back.
  for (size_t chunk : {size_t{7}, stream.size() + 1}) {
    Decoded runs = DecodeInChunks(stream, chunk, dump);
    EXPECT_EQ(runs.lines, sink.out.lines) << "runs of " << chunk;
    EXPECT_TRUE(runs.frames == sink.out.frames) << "runs of " << chunk;
  }
  return sink.out;
}

// Lines are reported with their line end, so this one string serves both as input and as expected
// output.
const std::string kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

}  // namespace

TEST(Crc24q, MatchesBitwiseReference) {
  Bytes data = Text("RTCM3 check value input 0123456789");
  EXPECT_EQ(Crc24q(data.data(), data.size()), BitwiseCrc24q(data.data(), data.size()));
  EXPECT_EQ(Crc24q(nullptr, 0), 0u);
  // Lengths 1 to 11 include every remainder modulo 8, so a fault in the handling of leftover bytes
  // would show here, with the length in the message.
  for (size_t length = 1; length < 12 && length <= data.size(); ++length)
    EXPECT_EQ(Crc24q(data.data(), length), BitwiseCrc24q(data.data(), length)) << length;
}

struct FrameCase {
  const char* name;
  Bytes stream;
  std::vector<std::string> lines;
  std::vector<FrameKind> kinds;
};

class FrameDecoderCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameDecoderCases, YieldsExactlyTheExpectedLinesAndFrames) {
  const FrameCase& c = GetParam();
  Decoded d = Decode(c.stream);
  EXPECT_EQ(d.lines, c.lines);
  std::vector<FrameKind> kinds;
  // Only the kinds are compared here; a frame with the right kind but wrong bytes is left to the
  // tests that compare whole frames, such as FramesArriveWhole.
  for (auto& f : d.frames) kinds.push_back(f.first);
  EXPECT_EQ(kinds, c.kinds);
}

// 28 header bytes, 48 body bytes and 4 CRC bytes make 80. Cut to its first 30 bytes and followed
// by a full copy, it claims 50 bytes of that copy, so the decoder has to look again inside the
// failed candidate to find the real frame.
const Bytes kRange = BinaryLog(43, Bytes(48, 0x11));

// Several rows differ only in what came before a broken frame. After two good RTCM 3 frames, a
// broken one makes the decoder drop text until a sentence with a valid checksum or a good frame
// arrives; after a single good CMR frame, the text behind a broken one is kept.
INSTANTIATE_TEST_SUITE_P(
    Streams, FrameDecoderCases,
    ::testing::Values(
        FrameCase{"TextAroundBinary",
                  Concat({Text("abc\r\n"), kRange, Text(kGga)}),
                  {"abc\r\n", kGga},
                  {FrameKind::Binary}},
        FrameCase{"HeaderLengthZeroMeansTen",
                  Concat({BinaryLog(0x6668, Text("xyz"), 0), Text("ok\n")}),
                  {"ok\n"},
                  {FrameKind::Binary}},
        FrameCase{"ResultReplyHeaderLengthOne",
                  Concat({ResultReply(0x6666, 0), Text("ok\n")}),
                  {"ok\n"},
                  {FrameKind::Binary}},
        FrameCase{"BadCrcDroppedValidFrameInsideFound",
                  Concat({Bytes(kRange.begin(), kRange.begin() + 30), kRange, Text("after\n")}),
                  {"after\n"},
                  {FrameKind::Binary}},
        FrameCase{"BadCrcAloneGivesNothing", Concat({WithBadCrc(kRange)}), {}, {}},
        FrameCase{"Rtcm3GoodAndLargest",
                  Concat({Rtcm3Frame(1005, 19), Rtcm3Frame(1077, 1023), Text("t\n")}),
                  {"t\n"},
                  {FrameKind::Rtcm3, FrameKind::Rtcm3}},
        FrameCase{"Rtcm3StreamThenBrokenDropsTextUntilAGoodLine",
                  Concat({Rtcm3Frame(1005, 19), Rtcm3Frame(1006, 21),
                          WithBadCrc(Rtcm3Frame(1005, 19)), Text("lost\r\n"), Text(kGga),
                          Text("after\n"), Rtcm3Frame(1006, 21)}),
                  {kGga, "after\n"},
                  {FrameKind::Rtcm3, FrameKind::Rtcm3, FrameKind::Rtcm3}},
        FrameCase{"BinaryFrameEndsAResync",
                  Concat({Rtcm3Frame(1005, 19), Rtcm3Frame(1006, 21),
                          WithBadCrc(Rtcm3Frame(1005, 19)), Text("lost\n"), kRange,
                          Text("kept\n")}),
                  {"kept\n"},
                  {FrameKind::Rtcm3, FrameKind::Rtcm3, FrameKind::Binary}},
        FrameCase{"OneFrameIsNoStreamKind",
                  Concat({CmrFrame(0x93, Bytes(12, 0x21)),
                          [] {
                            Bytes f = CmrFrame(0x93, Bytes(12, 0x21));
                            // Replaces the closing ETX (0x03) while the checksum stays right, so
                            // the end byte alone must make the frame fail.
                            f.back() = 0x04;
                            return f;
                          }(),
                          Text("text\n")}),
                  {"text\n"},
                  {FrameKind::Cmr}},
        FrameCase{"SentenceRightBehindBinaryBytesIsALineOfItsOwn",
                  Concat({Text("\xB5\x62\x01\x07\x05\x00\x7F"), Text(kGga)}),
                  {kGga},
                  {}},
        // A chance CMR start in the UBX bytes whose length reaches into the sentence.
        FrameCase{"SentenceWhoseHeadAFailedCandidateTookArrivesWhole",
                  Concat({Bytes{0xB5, 0x62, 0x02, 0x00, 0x55, 0x05}, Text(kGga)}),
                  {kGga},
                  {}},
        FrameCase{"ReplyInsideAChanceFrameStartIsKept",
                  Concat({Text("x\x02\x15\xFF\x10\n"), Text("<OK\r\n")}),
                  {"<OK\r\n"},
                  {}},
        FrameCase{"CmrGoodAndBadEtx",
                  Concat({CmrFrame(0x93, Bytes(12, 0x21)), Text("x\n"),
                          [] {
                            Bytes f = CmrFrame(0x94, Bytes(5, 0x30));
                            f.back() = 0x04;
                            return f;
                          }()}),
                  {"x\n"},
                  {FrameKind::Cmr}},
        FrameCase{"StxInsideTextDiscardsTheLineStart",
                  Concat({Text("before"), CmrFrame(0x93, Bytes(4, 0x41)), Text("after\n")}),
                  {"after\n"},
                  {FrameKind::Cmr}},
        FrameCase{"Rtcm2Frame",
                  Concat({Text("fY\n"), Rtcm2Frame(1, 4), Text("done\n")}),
                  {"fY\n", "done\n"},
                  {FrameKind::Rtcm2}},
        FrameCase{"TextWithFAndYAfterRtcm3KeepsItsEcho",
                  Concat({Rtcm3Frame(1005, 19), Text("Input: - log gpgga ontime 1 of type Y\r\n")}),
                  {"Input: - log gpgga ontime 1 of type Y\r\n"},
                  {FrameKind::Rtcm3}},
        FrameCase{"Rtcm2ContinuousStream",
                  Rtcm2Frames({{1, 3}, {9, 0}, {3, 5}, {18, 7}}),
                  {},
                  {FrameKind::Rtcm2, FrameKind::Rtcm2, FrameKind::Rtcm2, FrameKind::Rtcm2}},
        FrameCase{"Rtcm2BrokenDropsTextThenResyncs",
                  Concat({[] {
                            Bytes f = Rtcm2Frames({{1, 3}, {9, 3}, {4, 3}});
                            // Each of these frames has 2 header and 3 data words of 5 bytes, 25
                            // bytes in all, so offset 50 starts the third frame. Byte 12 lies in
                            // its third word, the first data word, and one flipped bit breaks that
                            // word's parity. The two frames before it still count.
                            f[50 + 12] ^= 0x01;
                            return f;
                          }(),
                          Text("lost\n"), Rtcm2Frame(3, 2)}),
                  {},
                  {FrameKind::Rtcm2, FrameKind::Rtcm2, FrameKind::Rtcm2}},
        FrameCase{"SyncByteWithoutFrameStaysText",
                  Text("a\xAA"
                       "b\xAA\x44z\n"),
                  {"a\xAA"
                   "b\xAA\x44z\n"},
                  {}},
        FrameCase{"Latin1TextIsNotAFrameStart",
                  Text("Z\xD3rich \xD3\n"
                       "caf\xE9\r\n"),
                  {"Z\xD3rich \xD3\n", "caf\xE9\r\n"},
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameDecoder, ShortHeaderLengthFailsInsteadOfSwallowingText) {
  // Header length 4 and message length 1: a total that can never hold the 10-byte header.
  Bytes shortHeader{0xAA, 0x44, 0x12, 4, 0x2B, 0, 0, 0, 1, 0};
  Decoded d = Decode(Concat({shortHeader, Text("next line\r\n"), kRange}));
  ASSERT_EQ(d.lines.size(), 1u);
  // Only the end of the line is checked, which leaves open whether bytes of the rejected header
  // come out in front of the text.
  EXPECT_TRUE(d.lines[0].ends_with("next line\r\n"));
  EXPECT_EQ(d.frames.size(), 1u);
}

TEST(FrameDecoder, CutFrameDoesNotHideTheFrameAfterIt) {
  // The cut header still announces 80 bytes. 12 of them and the line end are there, so the
  // candidate reaches 66 bytes into the whole frame behind it.
  Decoded d = Decode(Concat({Bytes(kRange.begin(), kRange.begin() + 12), Text("\r\n"), kRange}));
  ASSERT_EQ(d.frames.size(), 1u);
  EXPECT_EQ(d.frames[0].second, kRange);
}

TEST(FrameDecoder, LongLinesAreCutAt256Bytes) {
  // 254 letters and the line end make exactly 256 bytes, the longest line that passes unchanged.
  // Longer ones become 251 letters, three dots and CR LF, again 256 bytes, even where the input
  // ended in LF alone.
  std::string exact(254, 'a');
  exact += "\r\n";
  std::string longLine(300, 'b');
  longLine += "\n";
  Decoded d = Decode(Concat({Text(exact), Text(longLine), Text(std::string(100000, 'c') + "\n")}));
  ASSERT_EQ(d.lines.size(), 3u);
  EXPECT_EQ(d.lines[0], exact);
  EXPECT_EQ(d.lines[1], std::string(251, 'b') + "...\r\n");
  EXPECT_EQ(d.lines[2], std::string(251, 'c') + "...\r\n");
}

TEST(FrameDecoder, StopDownloadEchoInsideBinaryBlockIsOneLine) {
  Bytes block = BinaryLog(9188, Bytes(400, 0x55));
  // The whole block is 432 bytes, so the cut one still lacks 282 when the echo starts. The echo
  // must come out as one line, without block bytes in front, and the repeated block must be found
  // as well.
  Bytes cut(block.begin(), block.begin() + 150);
  Decoded d = Decode(Concat({cut, Text("Input: - stopdownload\r\n"), block}));
  EXPECT_EQ(d.lines, std::vector<std::string>{"Input: - stopdownload\r\n"});
  ASSERT_EQ(d.frames.size(), 1u);
  EXPECT_EQ(d.frames[0].second, block);
}

TEST(FrameDecoder, MemoryDumpKeepsEverythingAsText) {
  std::atomic<bool> dump{true};
  // Holds the binary sync, the letters fY and an RTCM 3 start byte, so each of them must be passed
  // on as plain text while the flag is set.
  Bytes stream = Concat({Text("h00100000@h800000 \xAA\x44\x12 fY \xD3\x02\r\n"), Text("x\n")});
  Decoded d = Decode(stream, &dump);
  EXPECT_EQ(d.lines,
            (std::vector<std::string>{"h00100000@h800000 \xAA\x44\x12 fY \xD3\x02\r\n", "x\n"}));
  EXPECT_TRUE(d.frames.empty());
}

TEST(FrameDecoder, FramesArriveWhole) {
  Bytes rtcm = Rtcm3Frame(1077, 200);
  Decoded d = Decode(Concat({kRange, rtcm}));
  ASSERT_EQ(d.frames.size(), 2u);
  EXPECT_EQ(d.frames[0].second, kRange);
  EXPECT_EQ(d.frames[1].second, rtcm);
}

// Junk between frames (a noisy line) never hides a whole frame: each is found, in order.
TEST(FrameDecoder, FramesSurviveRandomJunkBetweenThem) {
  // The fixed seed and plain modulo, rather than a library distribution, give the same stream on
  // every platform, so a failure can be repeated.
  std::mt19937 random(20240115);
  std::vector<Bytes> sent;
  Bytes stream;
  for (int i = 0; i < 300; ++i) {
    Bytes junk(random() % 200);
    for (auto& b : junk) b = static_cast<uint8_t>(random());
    // Odd rounds send a binary log, even ones RTCM 3. The + 2 keeps the payload long enough for
    // its message type.
    Bytes frame = i % 2 ? BinaryLog(static_cast<uint16_t>(i), Bytes(random() % 300, 0x5C))
                        : Rtcm3Frame(static_cast<uint16_t>(1000 + i), random() % 300 + 2);
    stream.insert(stream.end(), junk.begin(), junk.end());
    stream.insert(stream.end(), frame.begin(), frame.end());
    sent.push_back(frame);
  }
  Decoded d = Decode(stream);
  size_t found = 0;
  // Steps forward only on the next frame sent. A chance frame found in the junk is passed over,
  // but one lost frame stops the count there.
  for (auto& [kind, frame] : d.frames)
    if (found < sent.size() && frame == sent[found]) ++found;
  EXPECT_EQ(found, sent.size());
}
