/*
 * Drives the wizard page that finds the receiver and brings up its boot loader, with a fake serial
 * engine and hand-made timer ticks instead of hardware and time. OnSetActive and OnWizardNext
 * start a run; ticks then scan the baud rates, wait for a version record, send the reset command,
 * reopen the port and repeat the handshake until the boot loader answers. Deliver plays the
 * receiver's part. The port name and transfer rate end up in the session, and view and log record
 * what the user would see.
 */
#include "FakeSerialEngine.h"

#include "flashloader/BootLoaderProtocol.h"
#include "flashloader/CReplyMatcher.h"
#include "flashloader/CSelectFileMachine.h"

#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace flashloader;
using namespace flashloader::testing;
namespace fs = std::filesystem;

namespace {

const std::string kQuery = "log versiona\r\nlog versiona\r\n";

// Only the boot version varies. It is the seventh field after the semicolon, the one that
// ParseBootVersion reads.
std::string VersionRecord(const std::string& bootField) {
  return "#VERSIONA,COM1,0,55.0,FINESTEERING,2120,1.000,0,0,0;1,KR360,K7VN4P8,11110009,20161122,"
         "20161123," +
         bootField + ",Jan 20 2017,17:09:45*d43e3f2a\r\n";
}

class SelectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 5000 bytes count as 5 KB in the handshake, because the size is rounded up.
    request.filePath = MakeFile("update.bin", 5000);
    request.portText = "/dev/ttyUSB0";
    // Index 3 is 460800, the rate at which the port is reopened after the handshake.
    request.transferBaudIndex = 3;
  }

  // resize_file sets the length without writing the bytes, so even the case of almost 64 MB is
  // cheap.
  std::string MakeFile(const std::string& name, uintmax_t size) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, size);
    return path.string();
  }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) machine.Tick();
  }

  // From Next to the reopen at the boot loader's rate, with the receiver found at the first rate.
  void RunToHandshake(const std::string& bootField) {
    machine.OnSetActive();
    ASSERT_TRUE(machine.OnWizardNext(request));
    machine.Tick();
    engine.Deliver(VersionRecord(bootField));
    // One tick notices the version, the settle ticks end with the reset command, one more tick
    // sees that the write is done, and the last group waits for the receiver to restart.
    Ticks(1 + CSelectFileMachine::kSettleTicks + 1 + CSelectFileMachine::kAfterResetTicks);
    ASSERT_EQ(machine.Phase(), 1);
  }

  // Declaration order matters: folder_ is initialised from temp_, and machine from the engine,
  // matcher, log, view and session above it.
  TempFolder temp_;
  fs::path folder_{temp_.Path()};
  FakeSerialEngine engine;
  CReplyMatcher matcher;
  RecordingLog log;
  RecordingSelectFileView view;
  UpdateSession session;
  SelectFileRequest request;
  CSelectFileMachine machine{engine, matcher, log, view, session};
};

}  // namespace

TEST_F(SelectFileTest, ScanFindsReceiverAtSecondRateThenResetsHandshakesAndMovesOn) {
  machine.OnSetActive();
  ASSERT_TRUE(machine.OnWizardNext(request));
  EXPECT_EQ(view.buttons, unsigned{kWizardCancel});

  machine.Tick();
  ASSERT_EQ(engine.opens.size(), 1u);
  EXPECT_EQ(engine.opens[0].baud, 115200);
  EXPECT_EQ(engine.LastSent(), kQuery);
  EXPECT_EQ(view.status, "Scan baudrate:115200");
  // The first tick opened the port, so one tick less than a full period must change nothing.
  Ticks(CSelectFileMachine::kScanPeriodTicks - 1);
  EXPECT_EQ(engine.opens.size(), 1u);  // one rate per 3 s
  machine.Tick();
  ASSERT_EQ(engine.opens.size(), 2u);
  EXPECT_EQ(engine.opens[1].baud, 230400);

  engine.Deliver("Input: - log versiona\r\n" + VersionRecord("3.1"));
  machine.Tick();  // version seen: settle first
  EXPECT_EQ(engine.LastSent(), kQuery);
  Ticks(CSelectFileMachine::kSettleTicks);
  EXPECT_EQ(engine.LastSent(), "freset updatefirmware\r\nfreset updatefirmware\r\n");
  // With the write held back, the wait after the reset must not begin. Once it is released, the
  // full wait still has to pass, plus the tick that notices the release.
  engine.writeDone = false;
  Ticks(CSelectFileMachine::kAfterResetTicks);
  EXPECT_EQ(engine.opens.size(), 2u);  // still waiting for the write
  engine.writeDone = true;
  Ticks(1 + CSelectFileMachine::kAfterResetTicks);
  ASSERT_EQ(engine.opens.size(), 3u);
  // The receiver was found at 230400, but the boot loader of version 3.1 is addressed at 115200,
  // so the port is reopened.
  EXPECT_EQ(engine.opens[2].baud, 115200);
  EXPECT_EQ(machine.Phase(), 1);

  Ticks(3);
  // Transfer rate index 3 and 5 KB, matching the request. Only the first kHandshakeSendSize bytes
  // of the buffer are sent.
  const auto handshake = BuildHandshakeBuffer(3, 5);
  EXPECT_EQ(engine.LastSent(),
            std::string(handshake.begin(), handshake.begin() + kHandshakeSendSize));
  EXPECT_EQ(view.status,
            "Hardware resetting! Current VER:1,KR360,K7VN4P8,11110009,20161122,20161123,3.1,"
            "Jan 20 2017,17:09:45. ");
  // The answer is noticed on the next tick, which in one step purges the input, switches to the
  // transfer rate and moves the wizard on.
  engine.Deliver(std::string(kBootLoaderAnswer) + "\r\n");
  machine.Tick();
  EXPECT_EQ(engine.purges, 1);
  ASSERT_EQ(engine.opens.size(), 4u);
  EXPECT_EQ(engine.opens[3].baud, 460800);
  EXPECT_TRUE(view.movedOn);
  EXPECT_FALSE(machine.TimerRunning());
  EXPECT_EQ(session.baud, 460800);
  EXPECT_EQ(session.portName, "/dev/ttyUSB0");

  const std::vector<std::string> expected = {
      "check " + request.filePath + " finished.",
      "config comm: /dev/ttyUSB0 finished.",
      "connect /dev/ttyUSB0 115200 ok.",
      "config comm: /dev/ttyUSB0 finished.",
      "connect /dev/ttyUSB0 230400 ok.",
      "config comm: /dev/ttyUSB0 finished.",
      "Succeed to power on board, changing bautrate to 460800.",
      "Prepare data transfer.",
  };
  // The whole log is compared, so an added, missing or reordered line fails too.
  EXPECT_EQ(log.Lines(), expected);
}

TEST_F(SelectFileTest, BootVersionChoosesResetCommandAndBootLoaderRate) {
  struct Case {
    std::string bootField;
    std::string command;
    int bootBaud;
  };
  const Case cases[] = {
      {"3.1", "freset updatefirmware\r\nfreset updatefirmware\r\n", 115200},
      {"1.0", "freset noerase\r\nfreset noerase\r\n", 230400},
      {"2.5", "freset noerase\r\nfreset noerase\r\n", 115200},
  };
  // Each case gets its own engine, matcher, view and page, so opens and sent count from zero: one
  // scan and one query, then one reopen and one reset command.
  for (const auto& c : cases) {
    FakeSerialEngine e;
    CReplyMatcher m;
    RecordingSelectFileView v;
    CSelectFileMachine page(e, m, log, v, session);
    page.OnSetActive();
    ASSERT_TRUE(page.OnWizardNext(request));
    page.Tick();
    e.Deliver(VersionRecord(c.bootField));
    for (int i = 0;
         i < 1 + CSelectFileMachine::kSettleTicks + 1 + CSelectFileMachine::kAfterResetTicks; ++i)
      page.Tick();
    ASSERT_EQ(e.sent.size(), 2u) << c.bootField;
    EXPECT_EQ(e.sent[1], c.command) << c.bootField;
    ASSERT_EQ(e.opens.size(), 2u);
    EXPECT_EQ(e.opens[1].baud, c.bootBaud) << c.bootField;
    // A boot-version-1 loader runs at 230400: the record announces the same rate.
    EXPECT_EQ(v.selectedBaud, c.bootBaud == 230400 ? 2 : -1);
    // The record stores the rate index plus one: 3 for index 2, and 4 for the requested index 3.
    EXPECT_EQ(page.Handshake()[1], c.bootBaud == 230400 ? 3 : 4);
  }
  // Too few fields and a seventh field that is not a number both give no version.
  EXPECT_EQ(ParseBootVersion("1,2,3"), std::nullopt);
  EXPECT_EQ(ParseBootVersion("1,2,3,4,5,6,x"), std::nullopt);
}

TEST_F(SelectFileTest, ManualModeSkipsScanAndResetAndOpensAt115200OnFirstTick) {
  request.manual = true;
  machine.OnSetActive();
  ASSERT_TRUE(machine.OnWizardNext(request));
  machine.Tick();
  ASSERT_EQ(engine.opens.size(), 1u);
  EXPECT_EQ(engine.opens[0].baud, 115200);
  EXPECT_TRUE(engine.sent.empty());
  // The page is in the handshake phase as soon as the port is open, but the first send waits for
  // the next tick.
  EXPECT_EQ(machine.Phase(), 1);
  machine.Tick();
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].size(), kHandshakeSendSize);
}

TEST_F(SelectFileTest, NextRefusesBadFilesAndPortsBeforeTouchingTheReceiver) {
  struct Case {
    std::string path;
    std::string port;
    std::string message;
  };
  // One byte more than the 16 MB limit, 0x1000000.
  const std::string big = MakeFile("big.bin", 0x1000001);
  // The cases hold copies of the paths, so overwriting request in the loop does not alter the
  // later ones.
  const Case cases[] = {
      {"", "/dev/ttyS0", "Invalidate Update File"},
      {(folder_ / "missing.bin").string(), "/dev/ttyS0", "Invalidate Update File"},
      {folder_.string(), "/dev/ttyS0", "Invalidate Update File"},
      {MakeFile("empty.bin", 0), "/dev/ttyS0", "Invalidate Update File"},
      {big, "/dev/ttyS0", "Selected File is too large!"},
      {MakeFile("max64.bin", 65535ull * 1024), "/dev/ttyS0", "Selected File is too large!"},
      {request.filePath, "ttyS0", "Invalid COM Dev."},
      {request.filePath, "CO", "Invalid COM Dev."},
  };
  for (const auto& c : cases) {
    RecordingSelectFileView v;
    CSelectFileMachine page(engine, matcher, log, v, session);
    request.filePath = c.path;
    request.portText = c.port;
    EXPECT_FALSE(page.OnWizardNext(request)) << c.path;
    // One message per refusal: checking stops at the first problem.
    EXPECT_EQ(v.messages, std::vector<std::string>{c.message}) << c.path;
    EXPECT_FALSE(page.TimerRunning());
  }
  EXPECT_TRUE(engine.opens.empty());
}

TEST_F(SelectFileTest, NextAcceptsSixteenMegabytesAndNamesComPorts) {
  // Exactly the limit is accepted: 0x1000000 / 1024 = 16384 KB.
  request.filePath = MakeFile("max.bin", 0x1000000);
  request.portText = "com12";
  ASSERT_TRUE(machine.OnWizardNext(request));
  EXPECT_EQ(session.portName, "COM12");
  EXPECT_EQ(session.fileSizeKb, 16384);

  // 1025 bytes is one byte over 1 KB and counts as 2 KB. A second Next on the same page must
  // rebuild the record for the new file.
  request.filePath = MakeFile("small.bin", 1025);
  ASSERT_TRUE(machine.OnWizardNext(request));
  const auto& record = machine.Handshake();
  EXPECT_EQ(record[11], 2);
  EXPECT_EQ(record[12], 0);
  EXPECT_EQ(record[1], 4);
  // The buffer repeats the record, and every copy has to parse to the same size and rate.
  for (size_t r = 0; r < kHandshakeRecordCount; ++r) {
    const auto parsed = ParseHandshakeRecord(record.data() + r * kHandshakeRecordSize);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->sizeKb, 2);
    EXPECT_EQ(parsed->transferBaudIndex, 3);
  }
}

TEST_F(SelectFileTest, OpenFailureStopsAndNextContinuesWithTheNextRate) {
  // Only 115200 fails to open, so the second Next shows whether the scan goes on at 230400 or
  // starts over.
  engine.openResult = [](const std::string&, int baud) { return baud != 115200; };
  machine.OnSetActive();
  ASSERT_TRUE(machine.OnWizardNext(request));
  machine.Tick();
  EXPECT_EQ(view.messages, std::vector<std::string>{"Failed to connect /dev/ttyUSB0.\n\nNo such "
                                                    "file or directory"});
  EXPECT_TRUE(log.Has("[E] Failed to connect /dev/ttyUSB0 115200. No such file or directory"));
  EXPECT_FALSE(machine.TimerRunning());
  EXPECT_EQ(view.buttons, unsigned{kWizardNext | kWizardCancel});

  ASSERT_TRUE(machine.OnWizardNext(request));
  machine.Tick();
  EXPECT_EQ(engine.opens.back().baud, 230400);
  EXPECT_TRUE(machine.TimerRunning());
}

TEST_F(SelectFileTest, ScanStartsAtFirstScanIndexAndPausesAfterTheLastRate) {
  session.firstScanIndex = 2;
  machine.OnSetActive();
  ASSERT_TRUE(machine.OnWizardNext(request));
  // Opens fall on tick 1 and one and two periods later; the last tick here closes the port for the
  // pause.
  Ticks(1 + 3 * CSelectFileMachine::kScanPeriodTicks);
  ASSERT_EQ(engine.opens.size(), 3u);
  EXPECT_EQ(engine.opens[0].baud, 460800);
  EXPECT_EQ(engine.opens[1].baud, 921600);
  EXPECT_EQ(engine.opens[2].baud, 38400);
  EXPECT_EQ(engine.closes, 4);  // before each rate after the first index 0, and for the pause
  Ticks(CSelectFileMachine::kScanPeriodTicks);
  ASSERT_EQ(engine.opens.size(), 4u);
  // After the pause the scan starts again at index 0, not at firstScanIndex.
  EXPECT_EQ(engine.opens[3].baud, 115200);
}

TEST_F(SelectFileTest, HandshakeTimesOutAfterThreeMinutes) {
  RunToHandshake("3.1");
  // The full count still leaves the page waiting; the tick after it gives up.
  Ticks(CSelectFileMachine::kHandshakeTimeoutTicks);
  EXPECT_TRUE(machine.TimerRunning());
  Ticks(1);
  EXPECT_FALSE(machine.TimerRunning());
  EXPECT_EQ(machine.Phase(), 0);
  EXPECT_EQ(view.messages,
            std::vector<std::string>{"No Response from zelmor dev in 3 minutes\xE3\x80\x82"});
  EXPECT_TRUE(log.Has("[E] No Response from zelmor dev in 3 minutes\xE3\x80\x82"));
  EXPECT_EQ(view.buttons, unsigned{kWizardNext | kWizardCancel});
}

TEST_F(SelectFileTest, CancelAsksOnlyDuringTheHandshake) {
  machine.OnSetActive();
  ASSERT_TRUE(machine.OnWizardNext(request));
  machine.Tick();
  // During the scan nothing has been changed on the receiver, so the page lets go without a
  // question.
  EXPECT_TRUE(machine.QueryCancel());
  EXPECT_TRUE(view.questions.empty());

  RunToHandshake("3.1");
  view.answer = false;
  EXPECT_FALSE(machine.QueryCancel());
  EXPECT_EQ(view.questions, std::vector<std::string>{"Are you sure interrup the update?"});
  EXPECT_TRUE(machine.TimerRunning());
  // Closes made by the scan and the reopen are already counted, so only the difference shows what
  // the cancel did.
  const int closes = engine.closes;
  view.answer = true;
  EXPECT_TRUE(machine.QueryCancel());
  EXPECT_EQ(engine.closes, closes + 1);
  EXPECT_FALSE(machine.TimerRunning());
}
