#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ManualClock.h"
#include "platform/RealClock.h"
#include "stationdesk/core/link/StationdeskLinks.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"
#include "tests/stationdesk/FrameFixtures.h"
#include "tests/stationdesk/RecordingLinkSink.h"

using namespace std::chrono_literals;
using fixtures::Bytes;

namespace {

constexpr auto kWait = 20000ms;

using fixtures::FixturePath;
using fixtures::ReadFixture;

bool Closed(const RecordingLinkSink& sink) {
  for (auto& m : sink.Messages(WM_LINK_STATUS))
    if (m.wParam == 0 && m.lParam == 0 && !m.sent) return true;
  return false;
}

std::vector<std::string> StatusTexts(const RecordingLinkSink& sink) {
  std::vector<std::string> texts;
  for (auto& m : sink.Messages(WM_LINK_STATUS))
    if (m.wParam == -1) texts.push_back(m.text);
  return texts;
}

// The frames of a binary recording, found independently of the decoder, end to end.
Bytes ScannedFrames(const Bytes& b) {
  Bytes frames;
  for (const Bytes& frame : fixtures::ScanBinaryFrames(b))
    frames.insert(frames.end(), frame.begin(), frame.end());
  return frames;
}

struct Replay {
  platform::RealClock clock;
  RecordingLinkSink sink;
  StationdeskLinks links{sink, clock};

  void Play(const std::string& path, int speed, bool loop) {
    links.recording.enabled = true;
    links.recording.outputType = RecordBinaryFrame;
    links.replay.speed = speed;
    links.replay.loop = loop;
    links.requests.SetReplayPath(path);
    links.requests.replayConnectRequest.Set();
    links.Start();
  }
};

}  // namespace

TEST(ReplayLink, TopSpeedDeliversEveryFrameAndEnds) {
  Replay r;
  std::string path = FixturePath("obsmill/rcvr1_session.dat");
  r.Play(path, 14400, false);
  ASSERT_TRUE(r.sink.WaitFor([](auto& s) { return Closed(s); }, kWait));
  EXPECT_FALSE(r.links.requests.replayConnectRequest.IsSet());
  EXPECT_TRUE(
      r.sink.WaitFor([](auto& s) { return !s.Messages(WM_WRITER_CLOSE_FILES).empty(); }, kWait));
  Bytes recorded;
  for (auto& m : r.sink.Messages(WM_WRITER_DATA))
    recorded.insert(recorded.end(), m.bytes.begin(), m.bytes.end());
  EXPECT_TRUE(recorded == ScannedFrames(ReadFixture("obsmill/rcvr1_session.dat")));
  EXPECT_EQ(r.sink.Messages(WM_SNR_RESET).size(), 545u);
  EXPECT_EQ(r.links.connection.Get().first, "DEMO");
  EXPECT_EQ(StatusTexts(r.sink).at(0).rfind("[Demo FileName]" + path + ", [Time]", 0), 0u);
}

TEST(ReplayLink, PauseRuleSlowsTheReplayAndEveryLineIsEchoed) {
  Replay r;
  std::string path = FixturePath("stationdesk/gpsd_beidou-gb.log");
  auto start = std::chrono::steady_clock::now();
  r.Play(path, 4000, false);
  ASSERT_TRUE(r.sink.WaitFor([](auto& s) { return Closed(s); }, kWait));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);
  Bytes file = ReadFixture("stationdesk/gpsd_beidou-gb.log");
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t c : file) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  EXPECT_EQ(r.sink.Texts(OutputKind::Console), lines);
}

// The whole file is read long before a busy window thread lets the data thread collect it all:
// the replay must wait for the last lines, and the lines collected last are still handled after
// the replay closed. The window holds the data thread until every line of the file is stored.
TEST(ReplayLink, ADataThreadHeldUpStillGetsTheWholeFile) {
  Replay r;
  const uint64_t fileLines = 1027;
  std::atomic<bool> heldUp{false}, heldAfterCollecting{false};
  r.sink.OnSend([&](const LinkMessage&) {
    CReceiverStream& replay = r.links.Replay();
    if (!heldUp.exchange(true)) WaitUntil([&] { return replay.Ring().StoredLines() >= fileLines; });
    // Then, with the whole file collected, the window holds the data thread until the replay
    // has closed: the lines it still has must be handled all the same.
    if (replay.Ring().StoredLines() >= fileLines && replay.Ring().AllCollected() &&
        !heldAfterCollecting.exchange(true))
      WaitUntil([&] { return !replay.IsOpen(); });
  });
  r.Play(FixturePath("stationdesk/gpsd_ublox-zed-f9p-nmea.log"), 14400, false);
  // The replay ends once every line is collected; the fixes follow as the lines are handled.
  EXPECT_TRUE(
      r.sink.WaitFor([](auto& s) { return s.Messages(WM_POSITION_UPDATE).size() == 29; }, 60s))
      << r.sink.Messages(WM_POSITION_UPDATE).size() << " fixes";
  EXPECT_TRUE(r.sink.WaitFor([](auto& s) { return Closed(s); }, 60s));
}

TEST(ReplayLink, LoopOpensTheFileAgainWithTheNextNumber) {
  Replay r;
  r.Play(FixturePath("stationdesk/gpsd_beidou-gb.log"), 14400, true);
  ASSERT_TRUE(r.sink.WaitFor([](auto& s) { return StatusTexts(s).size() >= 2; }, kWait));
  r.links.Shutdown();
  auto texts = StatusTexts(r.sink);
  EXPECT_NE(texts[0].find("[NO]0"), std::string::npos);
  EXPECT_NE(texts[1].find("[NO]1"), std::string::npos);
  EXPECT_TRUE(Closed(r.sink));
}

TEST(ReplayLink, StopInTheMiddleOfASlowReplayIsPrompt) {
  Replay r;
  r.Play(FixturePath("obsmill/rcvr1_session.dat"), 64, false);
  // Frames on their way: the replay is in the middle of the file (it paces it over minutes).
  ASSERT_TRUE(
      r.sink.WaitFor([](auto& s) { return s.Messages(WM_WRITER_DATA).size() >= 3; }, kWait));
  ASSERT_FALSE(Closed(r.sink));
  r.links.Shutdown();
  EXPECT_TRUE(Closed(r.sink));
  // Prompt: the worker ended on the stop, before the 3 s after which the stop gives up on it.
  auto log = r.sink.Texts(OutputKind::Log);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Stop Connection Timeout\r\n"), 0);
}

TEST(ReplayLink, MissingFileIsAFailedOpen) {
  Replay r;
  r.Play("/nonexistent/zelmor-replay.qzv", 14400, false);
  ASSERT_TRUE(r.sink.WaitFor([](auto& s) { return !s.Boxes().empty(); }, kWait));
  r.links.Shutdown();
  std::vector<std::string> reports;
  for (auto& m : r.sink.Messages(WM_OUTPUT_TEXT))
    if (m.sent && m.wParam == static_cast<int>(OutputKind::LogKept)) reports.push_back(m.text);
  EXPECT_EQ(reports, std::vector<std::string>{"[Demo FileName]/nonexistent/zelmor-replay.qzv Open "
                                              "Failed: No such file or directory (11 attempts)"});
  EXPECT_EQ(r.sink.Texts(OutputKind::Log), std::vector<std::string>{});
  EXPECT_EQ(r.sink.Boxes(), std::vector<std::string>{"Connect failed, please confirm your "
                                                     "setting!\n\nNo such file or directory"});
  EXPECT_FALSE(r.links.requests.replayConnectRequest.IsSet());
  EXPECT_FALSE(Closed(r.sink));
}

namespace {

// Time stands still: every line after the first falls within the 400 ms of the echo rule.
struct FrozenReplay {
  TempFolder folder;
  platform::ManualClock clock;
  RecordingLinkSink sink;
  StationdeskLinks links{sink, clock};

  std::string File(const std::string& name, const Bytes& bytes) const {
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
  }
};

}  // namespace

TEST(ReplayThrottle, FastReplayEchoesOneLinePer400Ms) {
  FrozenReplay r;
  std::string path = r.File("three_lines.txt", fixtures::Text("one\r\ntwo\r\nthree\r\n"));
  r.links.replay.speed = 8000;
  r.links.requests.SetReplayPath(path);
  r.links.requests.replayConnectRequest.Set();
  r.links.Start();
  ASSERT_TRUE(r.sink.WaitFor([](auto& s) { return Closed(s); }, kWait));
  r.links.Shutdown();
  EXPECT_EQ(r.sink.Texts(OutputKind::Console), std::vector<std::string>{"one"});
  EXPECT_TRUE(r.sink.Texts(OutputKind::EllipsisMark).empty());
}

TEST(ReplayThrottle, FrameTextsOfAFastReplayAreThinned) {
  FrozenReplay r;
  Bytes frames;
  for (int i = 0; i < 50; ++i) {
    Bytes frame = fixtures::BinaryLog(4000, Bytes(8, static_cast<uint8_t>(i)));
    frames.insert(frames.end(), frame.begin(), frame.end());
  }
  std::string path = r.File("frames.bin", frames);
  r.links.replay.speed = 14400;
  r.links.requests.SetReplayPath(path);
  r.links.requests.replayConnectRequest.Set();
  r.links.Start();
  ASSERT_TRUE(r.sink.WaitFor([](auto& s) { return Closed(s); }, kWait));
  r.links.Shutdown();
  EXPECT_EQ(r.sink.Texts(OutputKind::Console).size(), 1u);
}
