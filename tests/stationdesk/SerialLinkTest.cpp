/*
 * Runs StationdeskLinks against a simulated receiver on a serial device path and checks what comes
 * out: messages and texts gathered by a RecordingLinkSink, and values in the shared link state. A
 * test raises a request flag, starts the links, then waits for a message or a state before it
 * compares, because the work goes on in another thread. Replies come from rules or a handler
 * registered with the simulator before the command is sent. Two failure tests need no receiver:
 * one opens a path that does not exist, the other asks for the text of an error code.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/RealClock.h"
#include "platform/SerialPort.h"
#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/download/IDownloadLineHandler.h"
#include "stationdesk/core/link/StationdeskLinks.h"
#include "tests/common/TempFolder.h"
#include "tests/stationdesk/FrameFixtures.h"
#include "tests/stationdesk/ReceiverLineStreams.h"
#include "tests/stationdesk/RecordingLinkSink.h"
#include "tools/simulator/ReceiverSimulator.h"

using namespace std::chrono_literals;

namespace {

// Upper limit for a wait, not a pause: it decides how long a broken link takes to fail a test.
constexpr auto kWait = 5000ms;

// Answers the identity request as a receiver does.
class IdentityReply : public simulator::CommandHandler {
 public:
  bool OnFrame(std::string_view frame, simulator::SimulatorLink& link) override {
    // The length is tested first, so bytes 4 and 5 exist when they are read.
    if (frame.size() < 6 || static_cast<uint8_t>(frame[4]) != 0x68 ||
        static_cast<uint8_t>(frame[5]) != 0x66)
      return false;
    // The three leading bytes are the lengths of the fields that follow: 5, 3 and 4 characters cut
    // "P3DUALSN1V1.2" into "P3DUA", "LSN" and "1V1.", and the final "2" belongs to none of them.
    fixtures::Bytes body{5, 3, 4};
    for (char c : std::string("P3DUALSN1V1.2")) body.push_back(static_cast<uint8_t>(c));
    fixtures::Bytes reply = fixtures::BinaryLog(LinkHello, body, 10);
    // Built from the iterator range, so zero bytes inside the binary reply are sent too.
    link.Send(std::string(reply.begin(), reply.end()));
    return true;
  }
};

// Searches all status messages recorded so far, so a true result says that the pair was reported
// at some time, not that it is the latest status.
bool LinkStatus(const RecordingLinkSink& sink, int64_t field, int64_t value) {
  for (auto& m : sink.Messages(WM_LINK_STATUS))
    if (m.wParam == field && m.lParam == value) return true;
  return false;
}

// Gives each test a started simulator and links that point at its device but are not yet running,
// so a test can still add rules or change the state before it calls Connect.
class SerialLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here keeps the test body from running, so no test goes on without a device
    // path.
    ASSERT_TRUE(sim.Start(&error)) << error;
    sim.SetPacing(false);
    sim.AddHandler(std::make_shared<IdentityReply>());
    links = std::make_unique<StationdeskLinks>(sink, clock);
    links->recording.enabled = false;
    links->Serial().SetPort(sim.SlavePath(), 115200);
  }

  // Returns once the link has reported status 0, 1. The identity reply may still be on its way
  // then, so a test that needs it waits again.
  void Connect() {
    links->requests.serialConnectRequest.Set();
    links->Start();
    ASSERT_TRUE(sink.WaitFor([](auto& s) { return LinkStatus(s, 0, 1); }, kWait));
  }

  platform::RealClock clock;
  RecordingLinkSink sink;
  simulator::ReceiverSimulator sim;
  // Declared last and therefore destroyed first, while the clock, the sink and the simulator still
  // exist.
  std::unique_ptr<StationdeskLinks> links;
};

}  // namespace

TEST_F(SerialLinkTest, OpensSendsTheIdentityRequestAndReadsTheReply) {
  Connect();
  ASSERT_TRUE(sink.WaitFor([&](auto&) { return links->state.Identified(); }, kWait));
  EXPECT_EQ(links->state.Identity(), (ReceiverIdentity{"P3DUA", "LSN", "1V1."}));
  EXPECT_TRUE(links->Serial().IsOpen());
  // The connection is named by the last part of the path: "/dev/pts/3" would give "3".
  EXPECT_EQ(links->connection.Get().first,
            sim.SlavePath().substr(sim.SlavePath().find_last_of('/') + 1));
  auto status = sink.Messages(WM_LINK_STATUS);
  // Guards the index below, which looks at the second status message.
  ASSERT_GE(status.size(), 2u);
  EXPECT_EQ(status[1].wParam, -1);
  // A second open while open touches nothing.
  EXPECT_TRUE(links->Serial().Open());
}

TEST_F(SerialLinkTest, CommandEchoAndReplyReachTheSharedState) {
  // The second reply line announces two entries and two follow, each with port, log name, trigger
  // and period.
  sim.AddRule({"log loglist",
               {"<loglist COM1", "<     2", "<COM1 GPGGA ONTIME 1", "<USB RANGEB ONTIME 1"},
               {},
               {}});
  sim.AddRule({"log logfilea", {"#LOGFILEA,COM1,0;open mode:static*12345678"}, {}, {}});
  Connect();
  // Set before the commands go out, because the replies can be parsed as soon as they arrive.
  links->state.receivedLogConfig.readbackMode = ReadbackBase;
  ASSERT_TRUE(links->Serial().SendText("log loglist\r\nlog logfilea\r\n"));
  ASSERT_TRUE(
      sink.WaitFor([](auto& s) { return !s.Messages(WM_CONFIG_REPLIES_PARSED).empty(); }, kWait));
  auto& maps = links->state.receivedLogConfig.portLogMaps;
  // Indexing adds an empty entry for a missing name, so this check must come before the next line
  // reads through it. The count used for RANGEB adds nothing.
  ASSERT_TRUE(maps[PortCom1]["GPGGA"]);
  EXPECT_EQ(maps[PortCom1]["GPGGA"]->trigger, "ONTIME");
  EXPECT_EQ(maps[PortUsb].count("RANGEB"), 1u);
  EXPECT_EQ(links->state.receivedLogConfig.logFileMode, "static");
  // Both commands went out in one text, yet the Log holds the first as an entry of its own, line
  // end included.
  auto log = sink.Texts(OutputKind::Log);
  EXPECT_NE(std::find(log.begin(), log.end(), "Command Input: - log loglist\r\n"), log.end());
}

TEST_F(SerialLinkTest, ConcurrentSendersEachGetTheirCommandThroughWhole) {
  Connect();
  std::vector<std::thread> senders;
  // The thread number is captured by value, since the loop variable changes while the threads run.
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(
            links->Serial().SendText("cmd" + std::to_string(t) + "_" + std::to_string(i) + "\r\n"));
    });
  for (auto& s : senders) s.join();
  ASSERT_TRUE(sim.WaitForCommand("cmd3_24", kWait));
  // The last command of one thread says nothing about the other three, so this waits for the full
  // 4 x 25 = 100.
  ASSERT_TRUE(sink.WaitFor([&](auto&) { return sim.ReceivedCommands().size() >= 100; }, kWait));
  std::vector<std::string> commands = sim.ReceivedCommands();
  // The threads may interleave in any order, so both lists are sorted before they are compared. A
  // torn, merged, lost or repeated command still makes them differ.
  std::sort(commands.begin(), commands.end());
  std::vector<std::string> expected;
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 25; ++i)
      expected.push_back("cmd" + std::to_string(t) + "_" + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(commands, expected);
}

TEST_F(SerialLinkTest, OversizeTextIsRefusedAndPaddingIsSent) {
  Connect();
  EXPECT_FALSE(links->Serial().SendText(std::string(4096, 'a')));
  auto log = sink.Texts(OutputKind::Log);
  ASSERT_FALSE(log.empty());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(log.back().rfind("WARNING:  SendText() Failed with the following error: ", 0), 0u);
  // The count is two more than the four characters of the text, and two zero bytes are expected to
  // follow them.
  ASSERT_TRUE(links->Serial().SendTextN("ab\r\n", 6));
  // The explicit length keeps the two zeros; without it the string would end at the first one.
  ASSERT_TRUE(sim.WaitForReceived(std::string("ab\r\n\0\0", 6), kWait));
}

TEST_F(SerialLinkTest, UnpluggedDeviceEndsTheLinkThroughTheStopPath) {
  Connect();
  sim.CutLink();
  ASSERT_TRUE(sink.WaitFor([](auto& s) { return LinkStatus(s, 0, 0); }, kWait));
  EXPECT_TRUE(
      sink.WaitFor([](auto& s) { return !s.Messages(WM_WRITER_CLOSE_FILES).empty(); }, kWait));
  EXPECT_FALSE(links->Serial().IsOpen());
  EXPECT_FALSE(links->requests.serialConnectRequest.IsSet());
  // The read or the still queued identity request meets the hang-up first: either way the
  // Log tells why the link ended.
  auto log = sink.Texts(OutputKind::Log);
  // Which call fails first depends on timing, so either name is accepted.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](auto& t) {
    return t.find("ReadFile()") != std::string::npos || t.find("WriteFile()") != std::string::npos;
  }));
}

// The eleven attempts in a row are one line in the Log tab with their count; it and the box
// say why the port did not open.
TEST(SerialLinkFailure, OneReportWithTheReasonAndTheCountThenTheBox) {
  platform::RealClock clock;
  RecordingLinkSink sink;
  StationdeskLinks links(sink, clock);
  links.Serial().SetPort("/dev/zelmor-no-such-port", 115200);
  links.requests.serialConnectRequest.Set();
  links.Start();
  ASSERT_TRUE(sink.WaitFor([](auto& s) { return !s.Boxes().empty(); }, kWait));
  // The lists are read after Shutdown, so a second report or box sent up to then would make the
  // comparisons fail.
  links.Shutdown();
  std::vector<std::string> reports;
  for (auto& m : sink.Messages(WM_OUTPUT_TEXT))
    if (m.wParam == static_cast<int>(OutputKind::LogKept)) reports.push_back(m.text);
  // Whole lists are compared, which checks the number of reports as well as the wording. The count
  // of attempts stands in this line but not in the box.
  EXPECT_EQ(reports, std::vector<std::string>{"Port:/dev/zelmor-no-such-port Connect Failed: No "
                                              "such file or directory (11 attempts)"});
  EXPECT_EQ(sink.Boxes(), std::vector<std::string>{"Connect failed, please confirm your "
                                                   "setting!\n\nNo such file or directory"});
  EXPECT_FALSE(links.requests.serialConnectRequest.IsSet());
  EXPECT_EQ(links.Serial().StatusText(), "Port:/dev/zelmor-no-such-port Connect Failed");
}

TEST_F(SerialLinkTest, ChoosingTheSerialSourceStopsARunningReplayFirst) {
  links->replay.speed = 64;
  links->requests.SetReplayPath(ZELMOR_FIXTURES "/obsmill/rcvr1_session.dat");
  links->requests.replayConnectRequest.Set();
  links->Start();
  // The replay has to be open before the serial request is raised, or there would be nothing to
  // stop.
  ASSERT_TRUE(sink.WaitFor([&](auto&) { return links->Replay().IsOpen(); }, kWait));
  links->requests.serialConnectRequest.Set();
  ASSERT_TRUE(sink.WaitFor([&](auto&) { return links->Serial().IsOpen(); }, kWait));
  EXPECT_FALSE(links->Replay().IsOpen());
  EXPECT_FALSE(links->requests.replayConnectRequest.IsSet());
  EXPECT_EQ(links->requests.ReplayPath(), "");
  // Looks through the whole history, so it shows that an end was reported but not when.
  EXPECT_TRUE(LinkStatus(sink, 0, 0));
}

namespace {

// Collects what the links hand to the download side. Four callbacks share one list, which keeps
// the order of their calls; the mutex guards the lists because another thread fills them.
struct RecordedDownloadLines : IDownloadLineHandler {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<std::string> linkLines;
  std::atomic<int> watchdogs{0};
  void Add(std::string_view l) {
    std::lock_guard lock(mutex);
    lines.emplace_back(l);
  }
  void OnTransferLine(std::string_view l) override { Add(l); }
  void OnEcho(std::string_view l) override { Add(l); }
  void OnAttributeLine(std::string_view l) override { Add(l); }
  void OnFileListLine(std::string_view l) override { Add(l); }
  // Kept in a separate list, since a line that also reaches one of the callbacks above would
  // otherwise be counted twice.
  void OnLineFromLink(std::string_view l) override {
    std::lock_guard lock(mutex);
    linkLines.emplace_back(l);
  }
  void Watchdog() override { ++watchdogs; }
  // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex);
    return lines;
  }
};

}  // namespace

TEST(DataThreadLines, EachLineIsEchoedAndRoutedByItsPrefix) {
  simulator::ReceiverSimulator sim;
  ASSERT_TRUE(sim.Start());
  sim.SetPacing(false);
  // The first, third and fourth lines are expected at the download handler, the other two on the
  // console alone.
  sim.AddRule({"dir",
               {"<BEGINTRANSFER a.dat 0 0", "[BinaryData] MSGID:1", "<1 a.dat 2024/1/15 8:35 10",
                "<attr d a.dat b.dat", "caf\xE9"},
               {},
               {}});
  platform::RealClock clock;
  RecordingLinkSink sink;
  // Declared before the links, which get a pointer to it, so it outlives them.
  RecordedDownloadLines download;
  StationdeskLinks links(sink, clock, &download);
  links.recording.enabled = false;
  links.Serial().SetPort(sim.SlavePath(), 115200);
  links.requests.serialConnectRequest.Set();
  links.Start();
  ASSERT_TRUE(sink.WaitFor([](auto& s) { return LinkStatus(s, 0, 1); }, kWait));
  ASSERT_TRUE(links.Serial().SendText("dir\r\n"));
  ASSERT_TRUE(sink.WaitFor(
      [](auto& s) {
        auto c = s.Texts(OutputKind::Console);
        // The byte E9 is the Latin-1 e with acute accent and C3 A9 is the same letter in UTF-8, so
        // the text is converted on its way. As the last line of the reply it also marks the end of
        // the wait.
        return std::find(c.begin(), c.end(), "caf\xC3\xA9") != c.end();
      },
      kWait));
  // Must come before the checks: linkLines is read below without its mutex.
  links.Shutdown();
  EXPECT_EQ(download.Lines(),
            (std::vector<std::string>{"<BEGINTRANSFER a.dat 0 0", "<1 a.dat 2024/1/15 8:35 10",
                                      "<attr d a.dat b.dat"}));
  EXPECT_GT(download.watchdogs.load(), 0);
  // The worker hands over every line as it completes it, without its line end.
  EXPECT_NE(
      std::find(download.linkLines.begin(), download.linkLines.end(), "<BEGINTRANSFER a.dat 0 0"),
      download.linkLines.end());
  auto console = sink.Texts(OutputKind::Console);
  for (const char* line : {"Input: - dir", "<BEGINTRANSFER a.dat 0 0", "[BinaryData] MSGID:1"})
    EXPECT_NE(std::find(console.begin(), console.end(), line), console.end()) << line;
  // Unlike the console text, the Log entry has a prefix and keeps its line end.
  auto log = sink.Texts(OutputKind::Log);
  EXPECT_NE(
      std::find(log.begin(), log.end(), "Abbreviated ASCII Output: <BEGINTRANSFER a.dat 0 0\r\n"),
      log.end());
}

TEST_F(SerialLinkTest, AveragingWatchdogAsksForGgaOnceAfter300QuietCycles) {
  // With the wizard's window gone, the ask is expected at the main frame instead.
  sink.SetWindowMissing(LinkTarget::WizardPosition);
  Connect();
  links->state.averagingRequested = true;
  // Waits up to 30 s rather than kWait, because the ask comes only after a long run of idle
  // cycles.
  ASSERT_TRUE(sink.WaitFor([](auto& s) { return !s.Messages(WM_ASK_ENABLE_GGA).empty(); }, 30s));
  auto asks = sink.Messages(WM_ASK_ENABLE_GGA);
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].target, LinkTarget::MainFrame);
  // Disarmed by the ask itself, so no second ask can follow until the window arms it again.
  EXPECT_FALSE(links->state.averagingRequested);
  EXPECT_EQ(links->state.averagingIdleCycles.load(), 0);
}

// A port the user may not open says which group would let them (the device's own group, else
// the usual one); other reasons are the system's text alone.
TEST(SerialLinkFailure, APortTheUserMayNotOpenNamesTheGroupItNeeds) {
  TempFolder folder;
  const std::string device = folder.File("ttyUSB7");
  std::ofstream(device).put('\n');
  // A user id of -1 leaves the owner as it is and changes the group alone. The account running the
  // test must be allowed to give the file to group 10.
  ASSERT_EQ(::chown(device.c_str(), static_cast<uid_t>(-1), 10), 0);
  // The name is looked up because group 10 is not called the same on every system.
  struct group* owner = ::getgrgid(10);
  ASSERT_NE(owner, nullptr);
  const std::string hint = ". A serial port needs the user in its group (";
  const std::string tail = "): add the user to it and log in again";
  EXPECT_EQ(platform::SerialFailureReason(device, EACCES),
            "Permission denied" + hint + owner->gr_name + tail);
  // There is no device to take a group from, so the hint falls back to "dialout"; EPERM gets the
  // hint just as EACCES does.
  EXPECT_EQ(platform::SerialFailureReason("/dev/zelmor-no-such-port", EPERM),
            "Operation not permitted" + hint + "dialout" + tail);
  EXPECT_EQ(platform::SerialFailureReason(device, EBUSY), "Device or resource busy");
}

// Through the port: the receiver's logs right behind UBX bytes and a chance frame start, and an
// epoch of sentences behind a cut receiver binary frame, each reach their parser whole.
TEST_F(SerialLinkTest, LogsAndSentencesBehindBinaryBytesReachTheirParsers) {
  using namespace fixtures;
  auto asText = [](const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  // These replies are raw text instead of lines, so binary bytes reach the port unchanged.
  sim.AddRule(
      {"log headinga",
       {},
       asText(Concat({RealUbxFrame(), Bytes{0x02, 0x00, 0x00, 0x30}, Text(HeadingLog() + "\r\n")})),
       {}});
  // "<OK" comes last and itself stands behind a binary frame; once the console shows it, the epoch
  // has been through.
  sim.AddRule(
      {"log epoch",
       {},
       asText(Concat({CutReceiverFrame(), Text(EpochText()), RealUbxFrame(), Text("<OK\r\n")})),
       {}});
  Connect();
  ASSERT_TRUE(links->Serial().SendText("log headinga\r\n"));
  // The flag is set before the value is stored: the value is what is waited for.
  EXPECT_TRUE(sink.WaitFor(
      [&](auto&) { return std::abs(links->state.panes.heading.load() - 75.566444397) < 1e-9; },
      kWait));
  EXPECT_TRUE(links->state.arrivals.headinga.load());

  ASSERT_TRUE(links->Serial().SendText("log epoch\r\n"));
  auto console = [&] { return sink.Texts(OutputKind::Console); };
  ASSERT_TRUE(sink.WaitFor(
      [&](auto&) {
        auto c = console();
        return std::find(c.begin(), c.end(), "<OK") != c.end();
      },
      kWait));
  const auto shown = console();
  for (const std::string& sentence : EpochSentences())
    EXPECT_NE(std::find(shown.begin(), shown.end(), sentence), shown.end()) << sentence;
}
