#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "stationdesk/core/CFrameDecoder.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/stationdesk/FrameFixtures.h"

using fixtures::Bytes;
using fixtures::ReadFixture;
using fixtures::ScanBinaryFrames;
using testing::IsEmpty;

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

// Fed in reads of `chunk` bytes, as a link hands them on.
Decoded Decode(const Bytes& bytes, size_t chunk = 4096) {
  Decoded d;
  CFrameDecoder decoder(d);
  for (size_t at = 0; at < bytes.size(); at += chunk)
    decoder.FeedBytes(std::span(bytes).subspan(at, std::min(chunk, bytes.size() - at)));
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
  for (const char* name : {"stationdesk/gpsd_ublox-zed-f9p-nmea.log", "stationdesk/gpsd_beidou-gb.log"}) {
    Bytes file = ReadFixture(name);
    ASSERT_FALSE(file.empty()) << name;
    Decoded d = Decode(file);
    std::vector<std::string> expected = NmeaSentences(FileLines(file));
    EXPECT_EQ(NmeaSentences(d.lines), expected) << name;
    EXPECT_TRUE(d.frames.empty()) << name;
  }
  EXPECT_EQ(NmeaSentences(Decode(ReadFixture("stationdesk/gpsd_ublox-zed-f9p-nmea.log")).lines).size(), 1015u);
}

TEST(RecordedStreams, EveryVerifiedFrameArrivesAndNoneIsInvented) {
  struct Case {
    const char* name;
    std::vector<Bytes> (*scan)(const Bytes&);
    size_t count;
  };
  for (Case c : {Case{"obsmill/rtcm3/gpsd_rtcm3-2.log", ScanRtcm3Frames, 199},
                 Case{"obsmill/rcvr1_session.dat", ScanBinaryFrames, 1115},
                 Case{"obsmill/multi_gnss_2023.bin", ScanBinaryFrames, 117}}) {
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
  Decoded d = Decode(ReadFixture("obsmill/rtcm3/gpsd_rtcm3-2.log"));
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
  Bytes file = ReadFixture("stationdesk/qzsl6tool_zedf9p_chance_cmr.ubx");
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

namespace {

// The expected sentences that did not arrive or arrived more than once, and the lines that were
// not expected, each once; empty when both lists hold the same sentences.
std::vector<std::string> SentenceDifferences(const std::vector<std::string>& expected,
                                             const std::vector<std::string>& got) {
  std::map<std::string, int> count;
  for (const std::string& s : expected) ++count[s];
  for (const std::string& s : got) --count[s];
  std::vector<std::string> differences;
  for (const auto& [sentence, left] : count)
    if (left != 0) differences.push_back((left > 0 ? "missing " : "extra ") + sentence);
  return differences;
}

std::vector<Bytes> BinaryFramesOf(const Decoded& d) {
  std::vector<Bytes> frames;
  for (const Bytes& frame : d.frames)
    if (frame.size() > 3 && frame[0] == 0xAA && frame[1] == 0x44 && frame[2] == 0x12)
      frames.push_back(frame);
  return frames;
}

// The recording with one receiver binary frame after each line that UBX bytes follow.
Bytes WithBinaryFramesBeforeUbx(const Bytes& recording, const std::vector<Bytes>& frames,
                                size_t* inserted) {
  Bytes out;
  *inserted = 0;
  for (size_t at = 0; at < recording.size(); ++at) {
    out.push_back(recording[at]);
    bool ubxNext = recording[at] == '\n' && at + 1 < recording.size() && recording[at + 1] == 0xB5;
    if (ubxNext && *inserted < frames.size()) {
      const Bytes& frame = frames[(*inserted)++];
      out.insert(out.end(), frame.begin(), frame.end());
    }
  }
  return out;
}

}  // namespace

// Whole recordings of receivers that send UBX with NMEA: UBX bytes (0x02 or 0xD3 among them)
// right before a sentence start chance frames that reach into it; every sentence whose checksum
// matches still arrives whole and once, and receiver binary frames between the UBX blocks too.
TEST(RecordedStreams, UbxWithNmeaRecordingsKeepEverySentenceWhole) {
  const Bytes binary = ReadFixture("obsmill/multi_gnss_2023.bin");
  const std::vector<Bytes> frames = ScanBinaryFrames(binary);
  ASSERT_EQ(frames.size(), 117u);
  struct Case {
    const char* name;
    size_t sentences;
  };
  for (Case c : {Case{"obsmill/ubx/qzsl6tool_20230919-114418_zedf9p.ubx", 1296},
                 Case{"obsmill/ubx/pygnssutils_testobsnavdata.ubx", 0}}) {
    const Bytes file = ReadFixture(c.name);
    ASSERT_FALSE(file.empty()) << c.name;
    const std::vector<std::string> expected = SentencesAnywhere(file);
    EXPECT_EQ(expected.size(), c.sentences) << c.name;
    for (size_t chunk : {size_t{1}, size_t{61}, size_t{4096}}) {
      const std::vector<std::string> got = NmeaSentences(Decode(file, chunk).lines);
      EXPECT_THAT(SentenceDifferences(expected, got), IsEmpty()) << c.name << " in " << chunk;
      EXPECT_TRUE(got == expected) << c.name << " in " << chunk << ": the order differs";
    }

    size_t inserted = 0;
    const Bytes mixed = WithBinaryFramesBeforeUbx(file, frames, &inserted);
    const Decoded d = Decode(mixed);
    EXPECT_THAT(SentenceDifferences(expected, NmeaSentences(d.lines)), IsEmpty())
        << c.name << " with binary frames";
    const std::vector<Bytes> sent(frames.begin(),
                                  frames.begin() + static_cast<ptrdiff_t>(inserted));
    EXPECT_TRUE(BinaryFramesOf(d) == sent)
        << c.name << ": " << BinaryFramesOf(d).size() << " of " << inserted << " binary frames";
  }
}
