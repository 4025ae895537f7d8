#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stationdesk/core/CFrameDecoder.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/stationdesk/FrameFixtures.h"

using fixtures::Bytes;
using fixtures::ReadFixture;
using fixtures::ScanBinaryFrames;

namespace {

struct Decoded : IFrameDecoderSink {
  std::vector<std::string> lines;
  std::vector<Bytes> frames;
  void OnLine(std::span<const uint8_t> line) override {
    lines.emplace_back(line.begin(), line.end());
  }
  void OnFrame(FrameKind, std::span<const uint8_t> frame) override {
    frames.emplace_back(frame.begin(), frame.end());
  }
};

Decoded Decode(const Bytes& bytes) {
  Decoded d;
  CFrameDecoder decoder(d);
  for (size_t at = 0; at < bytes.size(); at += 4096)
    decoder.FeedBytes(std::span(bytes).subspan(at, std::min<size_t>(4096, bytes.size() - at)));
  return d;
}

std::vector<Bytes> ScanRtcm3Frames(const Bytes& b) {
  std::vector<Bytes> frames;
  for (size_t i = 0; i + 6 <= b.size();) {
    if (b[i] == 0xD3) {
      size_t length = ((b[i + 1] & 0x03u) << 8 | b[i + 2]) + 3;
      if (i + length + 3 <= b.size()) {
        uint32_t crc =
            uint32_t{b[i + length]} << 16 | uint32_t{b[i + length + 1]} << 8 | b[i + length + 2];
        if (fixtures::BitwiseCrc24q(&b[i], length) == crc) {
          frames.emplace_back(b.begin() + i, b.begin() + i + length + 3);
          i += length + 3;
          continue;
        }
      }
    }
    ++i;
  }
  return frames;
}

std::vector<std::string> NmeaSentences(const std::vector<std::string>& lines) {
  std::vector<std::string> sentences;
  for (std::string line : lines) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (CheckNmeaChecksum(line)) sentences.push_back(line);
  }
  return sentences;
}

std::vector<std::string> FileLines(const Bytes& b) {
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t c : b) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') lines.push_back(std::exchange(line, {}));
  }
  return lines;
}

}  // namespace

TEST(RecordedStreams, EveryNmeaSentenceArrivesAndNoneIsInvented) {
  for (const char* name : {"gpsd_ublox-zed-f9p-nmea.log", "gpsd_beidou-gb.log"}) {
    Bytes file = ReadFixture(name);
    ASSERT_FALSE(file.empty()) << name;
    Decoded d = Decode(file);
    std::vector<std::string> expected = NmeaSentences(FileLines(file));
    EXPECT_EQ(NmeaSentences(d.lines), expected) << name;
    EXPECT_TRUE(d.frames.empty()) << name;
  }
  EXPECT_EQ(NmeaSentences(Decode(ReadFixture("gpsd_ublox-zed-f9p-nmea.log")).lines).size(), 1015u);
}

TEST(RecordedStreams, EveryVerifiedFrameArrivesAndNoneIsInvented) {
  struct Case {
    const char* name;
    std::vector<Bytes> (*scan)(const Bytes&);
    size_t count;
  };
  for (Case c : {Case{"gpsd_rtcm3-2.log", ScanRtcm3Frames, 199},
                 Case{"gavlab_test1_rcvr1.dat", ScanBinaryFrames, 1115},
                 Case{"qzsl6tool_20230819-061342qlnav.nov", ScanBinaryFrames, 117}}) {
    Bytes file = ReadFixture(c.name);
    ASSERT_FALSE(file.empty()) << c.name;
    std::vector<Bytes> expected = c.scan(file);
    EXPECT_EQ(expected.size(), c.count) << c.name;
    Decoded d = Decode(file);
    EXPECT_EQ(d.frames.size(), expected.size()) << c.name;
    EXPECT_TRUE(d.frames == expected) << c.name;
  }
}

TEST(RecordedStreams, TextHeaderBeforeRtcm3StaysText) {
  Decoded d = Decode(ReadFixture("gpsd_rtcm3-2.log"));
  ASSERT_FALSE(d.lines.empty());
  EXPECT_EQ(d.lines.front().front(), '#');
}

namespace {

// Every "$...*hh\r\n" of text characters with a matching checksum, wherever it stands.
std::vector<std::string> SentencesAnywhere(const Bytes& b) {
  std::vector<std::string> sentences;
  for (size_t at = 0; at < b.size(); ++at) {
    if (b[at] != '$') continue;
    std::string s;
    size_t i = at;
    while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x7E) s.push_back(static_cast<char>(b[i++]));
    if (i + 1 < b.size() && b[i] == '\r' && b[i + 1] == '\n' && CheckNmeaChecksum(s))
      sentences.push_back(s);
  }
  return sentences;
}

}  // namespace

// A receiver's own port with UBX and NMEA 4.11 interleaved: inside one UBX message a run of
// bytes forms a well-formed CMR frame. It must not silence the sentences after it, nor may the
// UBX bytes right before a sentence cost that sentence.
TEST(RecordedStreams, UbxWithNmeaKeepsEverySentencePastAChanceCmrFrame) {
  Bytes file = ReadFixture("qzsl6tool_zedf9p_chance_cmr.ubx");
  ASSERT_EQ(file.size(), 5888u);
  constexpr size_t kChance = 2184;
  const size_t length = size_t{file[kChance + 3]} + 4;
  ASSERT_EQ(file[kChance], 0x02);
  ASSERT_EQ(file[kChance + length + 1], 0x03);
  ASSERT_EQ(Checksum8(&file[kChance + 1], length - 1), file[kChance + length]);

  std::vector<std::string> expected = SentencesAnywhere(file);
  EXPECT_EQ(expected.size(), 37u);
  Decoded d = Decode(file);
  // Each as a line of its own, without the binary bytes before it.
  EXPECT_EQ(NmeaSentences(d.lines), expected);
}
