/*
 * Drives the simulator inside the test process over a real pseudo-terminal. A test adds rules or
 * handlers, opens the slave with PtyClient and compares what comes back byte for byte. The
 * simulator runs in cycles on its own thread, so a test waits for a state before it checks it.
 * Where nothing is supposed to happen, CycleWatch counts cycles instead of sleeping for a guessed
 * time.
 */
#include "tools/simulator/ReceiverSimulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"
#include "tests/tools/PtyClient.h"

using namespace std::chrono_literals;
using simulator::CommandHandler;
using simulator::ReceiverSimulator;
using simulator::ReplyRule;
using simulator::SimulatorLink;

namespace {

// An upper limit and not a delay: a wait ends as soon as its condition holds, so a large value
// costs time only when a test fails.
constexpr auto kWait = 20000ms;

// Counts the simulator's cycles: "nothing happened" is shown by cycles that ran and did nothing.
class CycleWatch : public CommandHandler {
 public:
  // Called on the simulator's thread while the test reads both members, hence the atomics.
  void OnTick(std::chrono::steady_clock::time_point now, SimulatorLink&) override {
    last_ = now.time_since_epoch().count();
    ++cycles_;
  }
  // Waits until a whole cycle ran after the one that began at or after `time`.
  bool WaitForCycleAfter(std::chrono::steady_clock::time_point time) const {
    if (!WaitUntil([&] { return last_.load() >= time.time_since_epoch().count(); })) return false;
    // Two more ticks are needed. With 5 seen, tick 6 may only end the cycle that was under way,
    // while tick 7 proves that the one begun by tick 6 ran to its end.
    const int seen = cycles_;
    return WaitUntil([&] { return cycles_ > seen + 1; });
  }

 private:
  std::atomic<int> cycles_{0};
  std::atomic<std::chrono::steady_clock::rep> last_{0};
};

class ReceiverSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
  }

  ReceiverSimulator sim;
};

// The pattern repeats after 251 bytes, which does not divide the usual buffer sizes: byte 256 is 5
// and not 0. A block that is lost, doubled or swapped therefore shows.
std::string Counting(size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i % 251);
  return bytes;
}

}  // namespace

TEST_F(ReceiverSimulatorTest, EchoesEachCommandAndSendsItsScriptedReply) {
  // A rule holds the command it answers, the lines to send, raw bytes to send behind them and a
  // delay.
  sim.AddRule({"log versiona", {"#VERSIONA,COM1;\"M1\"*12345678"}, {}, {}});
  // Matches by the start of the command and without regard to case, as "LOG gpgga ontime 1" gets
  // this reply. "log versiona" fits too but is answered by the rule added before. The raw bytes go
  // out without a line end.
  sim.AddRule({"log", {"<OK"}, std::string("\xAA\x44\x12", 3), {}});
  PtyClient client(sim.SlavePath());
  ASSERT_TRUE(client.IsOpen());

  // The leading empty line is how the programs clear a half-typed command first.
  client.Write("\r\nlog versiona\r\nLOG gpgga ontime 1\nunlog\r\n");
  const std::string got = client.ReadUntil("Input: - unlog\r\n", kWait);
  EXPECT_EQ(got,
            "Input: - log versiona\r\n#VERSIONA,COM1;\"M1\"*12345678\r\n"
            "Input: - LOG gpgga ontime 1\r\n<OK\r\n\xAA\x44\x12"
            "Input: - unlog\r\n");
  EXPECT_EQ(sim.ReceivedCommands(),
            (std::vector<std::string>{"log versiona", "LOG gpgga ontime 1", "unlog"}));
}

TEST_F(ReceiverSimulatorTest, ADelayedReplyComesAfterLaterPromptOnes) {
  // The delay holds back this reply alone; the echo of "slow" still comes at once, ahead of the
  // echo of "fast".
  sim.AddRule({"slow", {"slow done"}, {}, 300ms});
  sim.AddRule({"fast", {"fast done"}, {}, {}});
  PtyClient client(sim.SlavePath());
  client.Write("slow\r\nfast\r\n");
  EXPECT_EQ(client.ReadUntil("slow done\r\n", kWait),
            "Input: - slow\r\nInput: - fast\r\nfast done\r\nslow done\r\n");
}

TEST_F(ReceiverSimulatorTest, EchoCanBeSwitchedOff) {
  sim.SetEcho(false);
  sim.AddRule({"ping", {"pong"}, {}, {}});
  PtyClient client(sim.SlavePath());
  client.Write("ping\r\n");
  EXPECT_EQ(client.ReadUntil("pong\r\n", kWait), "pong\r\n");
}

TEST(ReceiverSimulatorStream, SendsARecordingWholeAndInOrder) {
  struct Case {
    bool pacing;
    size_t size;  // unpaced, far more than the pseudo-terminal holds at once
  };
  for (const Case& c : {Case{true, 3000}, Case{false, 300000}}) {
    ReceiverSimulator sim;
    ASSERT_TRUE(sim.Start());
    // Bytes of all kinds surround one text line, so a stream that altered or split data at line
    // ends would not match.
    const std::string recording = Counting(c.size) + "$GPGGA,1*00\r\n" + Counting(500);
    sim.SetBaud(460800);
    sim.SetPacing(c.pacing);
    // Started before the slave is opened. The client still gets the first byte, because the stream
    // waits for an opener.
    sim.StreamBytes(recording, false);
    PtyClient client(sim.SlavePath());
    // Compared inside EXPECT_TRUE, so that a failure does not print 300000 bytes.
    EXPECT_TRUE(client.ReadCount(recording.size(), kWait) == recording) << "pacing " << c.pacing;
    // The count follows the write that carried the last bytes, which the reader may beat.
    sim.Stop();
    EXPECT_FALSE(sim.Streaming());
    EXPECT_EQ(sim.BytesSent(), recording.size());
  }
}

TEST_F(ReceiverSimulatorTest, LoopedStreamStartsAgainAndRepliesFitBetweenItsLines) {
  const std::string recording = "$GPGGA,a*00\r\n$GPVTG,b*00\r\n";
  sim.AddRule({"ping", {"pong"}, {}, {}});
  sim.StreamBytes(recording, true);
  PtyClient client(sim.SlavePath());
  client.Write("ping\r\n");
  std::string got = client.ReadUntil("pong\r\n", kWait);
  // Reads three more lengths of the recording, which a stream that stopped at its end could not
  // deliver.
  got += client.ReadCount(recording.size() * 3, kWait);
  EXPECT_TRUE(sim.Streaming());
  // Every line that is not the echo or the reply belongs to the recording, whole.
  size_t recordingLines = 0, answerLines = 0;
  // Walks over complete lines only; a last line cut off by the read has no line end and is left
  // out.
  for (size_t start = 0, end; (end = got.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    const std::string line = got.substr(start, end - start);
    if (line == "Input: - ping" || line == "pong") {
      ++answerLines;
      continue;
    }
    EXPECT_TRUE(line == "$GPGGA,a*00" || line == "$GPVTG,b*00") << line;
    ++recordingLines;
  }
  EXPECT_EQ(answerLines, 2u) << got;
  // Three recordings of two 13-byte lines are 78 bytes, which gives at least six lines.
  EXPECT_GE(recordingLines, 6u);
}

TEST_F(ReceiverSimulatorTest, StreamWaitsUntilTheSlaveIsOpened) {
  auto watch = std::make_shared<CycleWatch>();
  sim.AddHandler(watch);
  sim.StreamBytes("first line\r\nsecond line\r\n", false);
  ASSERT_TRUE(watch->WaitForCycleAfter(std::chrono::steady_clock::now()));
  // A whole cycle ran with nobody on the slave and sent nothing, so the client below still gets
  // the stream from its first line.
  EXPECT_EQ(sim.BytesSent(), 0u);
  PtyClient client(sim.SlavePath());
  EXPECT_EQ(client.ReadUntil("second line\r\n", kWait), "first line\r\nsecond line\r\n");
}

TEST_F(ReceiverSimulatorTest, RecordsEveryReceivedByteInMemoryAndInAFile) {
  const TempFolder folder;
  const std::string file = folder / "received.bin";
  ASSERT_TRUE(sim.RecordTo(file));
  // A complete frame between two commands: it must appear among the received bytes but not among
  // the commands.
  const std::string frame("\xAA\x44\x12\x0A\x68\x66\x00\x00\x00\x00\xD1\xAE\x3F\x55", 14);
  const std::string sent = "log versiona\r\n" + frame + "reset\r\n";
  {
    PtyClient client(sim.SlavePath());
    client.Write(sent);
    // Bytes are taken in order, so once the last command is known everything before it was
    // received. Waiting inside the braces keeps the port open until then.
    ASSERT_TRUE(sim.WaitForCommand("reset", kWait));
  }
  EXPECT_EQ(sim.Received(), sent);
  EXPECT_EQ(sim.ReceivedCommands(), (std::vector<std::string>{"log versiona", "reset"}));
  // The simulator is still running, so the bytes must have reached the file without a Stop().
  EXPECT_EQ(ReadFile(file), sent);
}

TEST_F(ReceiverSimulatorTest, CutLinkEndsTheDeviceForTheOpener) {
  PtyClient client(sim.SlavePath());
  client.Write("log versiona\r\n");
  // Proves that the link worked before the cut, so that the failures below come from the cut.
  ASSERT_NE(client.ReadUntil("\r\n", kWait), "");
  sim.CutLink();
  EXPECT_TRUE(sim.LinkCut());
  EXPECT_TRUE(client.SeesDeviceEnd(kWait));
  EXPECT_FALSE(client.Write("log versiona\r\n"));
}

TEST_F(ReceiverSimulatorTest, AnswersOnlyAnOpenerAtItsBaudWhenAsked) {
  sim.SetBaud(9600);
  sim.SetRequireMatchingBaud(true);
  sim.AddRule({"log versiona", {"#VERSIONA"}, {}, {}});
  {
    PtyClient wrong(sim.SlavePath(), 115200);
    wrong.Write("log versiona\r\n");
    // Waits for bytes and not for a command, since at the wrong rate no command will come of them.
    // The braces close this port before the second one opens.
    ASSERT_TRUE(sim.WaitForReceived("log versiona\r\n", kWait));
  }
  PtyClient right(sim.SlavePath(), 9600);
  EXPECT_EQ(sim.OpenerBaud(), 9600);
  right.Write("log versiona\r\n");
  EXPECT_EQ(right.ReadUntil("#VERSIONA\r\n", kWait), "Input: - log versiona\r\n#VERSIONA\r\n");
  // Heard twice, taken in order: only the query at the receiver's rate became a command, so
  // the one before it was never answered.
  EXPECT_EQ(sim.Received(), "log versiona\r\nlog versiona\r\n");
  EXPECT_EQ(sim.ReceivedCommands(), std::vector<std::string>{"log versiona"});
}

TEST_F(ReceiverSimulatorTest, RepliesQueuedForAClosedPortAreLost) {
  auto watch = std::make_shared<CycleWatch>();
  sim.AddHandler(watch);
  // The delay leaves time to close the port while the reply is still queued.
  sim.AddRule({"later", {"too late"}, {}, 200ms});
  {
    PtyClient first(sim.SlavePath());
    first.Write("later\r\n");
    ASSERT_TRUE(sim.WaitForCommand("later", kWait));
  }
  // The port closed; a cycle after the reply fell due has dropped it.
  ASSERT_TRUE(watch->WaitForCycleAfter(std::chrono::steady_clock::now() + 200ms));
  sim.AddRule({"ping", {"pong"}, {}, {}});
  PtyClient second(sim.SlavePath());
  second.Write("ping\r\n");
  // The exact comparison would show "too late" in front if the old reply had been kept for the
  // next opener.
  EXPECT_EQ(second.ReadUntil("pong\r\n", kWait), "Input: - ping\r\npong\r\n");
}

namespace {

// Answers "download" itself, then takes the raw stream until it gets the byte 0x04.
class TransferHandler : public CommandHandler {
 public:
  // False passes the command on, which is how "log y" gets its scripted reply. After TakeRawStream
  // the bytes go to OnBytes and are not split into lines until the stream is released.
  bool OnCommand(const std::string& command, SimulatorLink& link) override {
    if (command != "download") return false;
    link.SendLine("ready");
    link.TakeRawStream(*this);
    return true;
  }
  // A transfer may come in pieces, so the bytes are collected and the whole is searched for the
  // end byte. The lock is needed because the test reads raw from its own thread.
  void OnBytes(std::string_view bytes, SimulatorLink& link) override {
    std::lock_guard lock(mutex);
    raw.append(bytes);
    if (raw.find('\x04') == std::string::npos) return;
    // Released before the answer is sent: the client may send its next command as soon as it sees
    // 0x06, and that must be read as a line again.
    link.ReleaseRawStream();
    link.Send("\x06");
  }
  bool OnFrame(std::string_view frame, SimulatorLink& link) override {
    link.SendLine("frame " + std::to_string(frame.size()));
    return true;
  }
  // Counts openings only; a closing adds 0.
  void OnOpenerChanged(bool open, SimulatorLink&) override { opens += open ? 1 : 0; }
  std::string Raw() {
    std::lock_guard lock(mutex);
    return raw;
  }

  std::mutex mutex;
  std::string raw;
  std::atomic<int> opens{0};
};

}  // namespace

TEST_F(ReceiverSimulatorTest, AHandlerAnswersBeforeTheScriptAndMayTakeTheRawStream) {
  auto handler = std::make_shared<TransferHandler>();
  sim.AddHandler(handler);
  // A rule for the same command, so a wrong order of handler and script would show in the reply.
  sim.AddRule({"download", {"script must not answer"}, {}, {}});
  sim.AddRule({"log", {"<OK"}, {}, {}});
  PtyClient client(sim.SlavePath());

  client.Write("download\r\n");
  ASSERT_EQ(client.ReadUntil("ready\r\n", kWait), "Input: - download\r\nready\r\n");
  // Line ends inside the raw stream are data, not commands.
  client.Write(std::string("\x01\r\nlog x\r\n\x04", 11));
  EXPECT_EQ(client.ReadCount(1, kWait), "\x06");
  client.Write("log y\r\n");
  EXPECT_EQ(client.ReadUntil("<OK\r\n", kWait), "Input: - log y\r\n<OK\r\n");
  EXPECT_EQ(handler->Raw(), std::string("\x01\r\nlog x\r\n\x04", 11));

  const std::string frame("\xAA\x44\x12\x0A\x68\x66\x00\x00\x00\x00\xD1\xAE\x3F\x55", 14);
  client.Write(frame);
  // The frame is 10 header bytes, no payload and 4 bytes of CRC. A frame is not echoed, so the
  // handler's line comes first.
  EXPECT_EQ(client.ReadUntil("\r\n", kWait), "frame 14\r\n");
  EXPECT_EQ(handler->opens, 1);
  // Neither "log x" from the raw stream nor the frame is listed as a command.
  EXPECT_EQ(sim.ReceivedCommands(), (std::vector<std::string>{"download", "log y"}));
}

// A header that claims more bytes than come, or a frame whose CRC fails, covers no command: the
// commands behind it are answered.
TEST_F(ReceiverSimulatorTest, AFalseFrameHeaderHidesNoCommand) {
  sim.AddRule({"log versiona", {"#VERSIONA,COM1,0;\"X1\"*00000000"}, {}, {}});
  sim.AddRule({"log loglist", {"<loglist COM1"}, {}, {}});
  PtyClient client(sim.SlavePath());
  // AA 44 12 1C with a message length of 972: 1000 bytes claimed.
  std::string header("\xAA\x44\x12\x1C\x2B\x00\x00\x00\xCC\x03", 10);
  // Fills the header to the 28 bytes its fourth byte gives. Only 14 of the 972 message bytes
  // follow, so the reply can come only after the simulator has stopped waiting for the rest.
  header.append(18, '\0');
  client.Write(header + "log versiona\r\n");
  EXPECT_EQ(client.ReadUntil("*00000000\r\n", kWait),
            "Input: - log versiona\r\n#VERSIONA,COM1,0;\"X1\"*00000000\r\n");
  // A short frame whose CRC fails at its claimed end.
  client.Write(std::string("\xAA\x44\x12\x0A\x68\x66\x00\x00\x03\x00log loglist\r\n", 23));
  // Payload and CRC together claim 7 bytes, "log log", so the false frame ends in the middle of
  // the command. The echo shows that those bytes were given back and the command was read whole.
  EXPECT_EQ(client.ReadUntil("<loglist COM1\r\n", kWait),
            "Input: - log loglist\r\n<loglist COM1\r\n");
}
