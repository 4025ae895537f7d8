// The download through the real serial code, frame decoder and file-writer thread against the
// simulator's download side on a pseudo-terminal, with real files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/common/PartialFiles.h"
#include "tests/common/TempFolder.h"
#include "tests/stationdesk/DownloadRig.h"
#include "tools/simulator/DownloadProtocolHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto kWait = 20000ms;
constexpr int kBaud = 921600;
const std::string kRecording = std::string(ZELMOR_FIXTURES) + "/obsmill/multi_gnss_2023.bin";

class DownloadLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(receiverFolder);
    fs::create_directories(downloadFolder);
    fs::copy_file(kRecording, receiverFolder + "/0115abc.dat");
    original = ReadFile(receiverFolder + "/0115abc.dat");
  }

  void StartReceiver(simulator::DownloadProtocolHandler::Options options = {}) {
    sim = std::make_unique<simulator::ReceiverSimulator>();
    std::string error;
    ASSERT_TRUE(sim->Start(&error)) << error;
    sim->SetBaud(kBaud);
    receiver = std::make_shared<simulator::DownloadProtocolHandler>(receiverFolder, options);
    sim->AddHandler(receiver);
    if (!rig) rig = std::make_unique<DownloadRig>(downloadFolder, tmp / "zelmor.ini");
    ASSERT_TRUE(rig->Connect(sim->SlavePath(), kBaud));
  }

  // Refresh, then tick the named rows.
  void ListAndTick(std::vector<std::string> names, size_t rows) {
    rig->OnWindow([](DownloadController& c) { c.Refresh(); });
    ASSERT_TRUE(rig->WaitFor([&] { return rig->RowCount() >= rows; }, kWait));
    rig->OnWindow([&](DownloadController& c) {
      for (DownloadRow& row : c.MutableRows())
        for (const std::string& name : names)
          if (row.fileName == name) row.checked = true;
    });
  }

  bool WaitForOk(const std::string& localName) {
    return rig->WaitFor(
        [&] { return rig->HasStatus(DownloadStatus::Ok, downloadFolder + "/" + localName); },
        kWait);
  }

  void StopReceiver() {
    rig->Disconnect();
    sim.reset();
  }

  void TearDown() override {
    rig.reset();
    sim.reset();
  }

  TempFolder tmp;
  std::string receiverFolder = tmp / "receiver";
  std::string downloadFolder = tmp / "download";
  std::string original;
  std::unique_ptr<simulator::ReceiverSimulator> sim;
  std::shared_ptr<simulator::DownloadProtocolHandler> receiver;
  std::unique_ptr<DownloadRig> rig;
};

}  // namespace

TEST_F(DownloadLinkTest, DownloadsTickedFilesByteForByteUnderTheirAliasAndEndsTheRun) {
  std::string second(70000, '\0');
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<char>(i * 7);
  std::ofstream(receiverFolder + "/9xyz.dat", std::ios::binary) << second;
  std::ofstream(receiverFolder + "/abc.dat", std::ios::binary) << "";
  simulator::DownloadProtocolHandler::Options options;
  options.emptyBlockAt = 8192;  // a block without data is a block like any other
  StartReceiver(options);
  receiver->SetAlias("0115abc.dat", "base01.dat");
  ListAndTick({"0115abc(base01).dat", "9xyz.dat", "abc.dat"}, 3);
  // The alias line may follow the list: wait for the renamed row.
  ASSERT_TRUE(rig->WaitFor(
      [&] {
        bool renamed = false;
        rig->OnWindow([&](DownloadController& c) {
          for (DownloadRow& row : c.MutableRows())
            if (row.fileName == "0115abc(base01).dat") renamed = row.checked = true;
        });
        return renamed;
      },
      kWait));
  rig->OnWindow([](DownloadController& c) {
    std::vector<std::string> names;
    for (const DownloadRow& row : c.Rows()) names.push_back(row.fileName);
    EXPECT_EQ(names, (std::vector<std::string>{"9xyz.dat", "0115abc(base01).dat", "abc.dat"}));
    c.OnDownloadClicked();
  });
  ASSERT_TRUE(WaitForOk("0115abc(base01).dat"));
  EXPECT_TRUE(WaitForOk("9xyz.dat"));
  EXPECT_EQ(ReadFile(downloadFolder + "/9xyz.dat"), second);
  EXPECT_EQ(ReadFile(downloadFolder + "/0115abc(base01).dat"), original);
  EXPECT_EQ(receiver->DownloadCommands(),
            (std::vector<std::string>{"downloadfile 9xyz.dat", "downloadfile 0115abc.dat"}));
  ASSERT_TRUE(rig->WaitFor([&] { return !rig->RunActive(); }, kWait));
  rig->OnWindow([](DownloadController& c) {
    EXPECT_TRUE(c.RunButtonsEnabled());
    EXPECT_EQ(c.Rows()[2].status, "Skip 0Byte File");
  });
}

// The begin line is taken as the link delivers it, so blocks that arrive before the data thread
// gets round to its lines are not lost and need no retry.
TEST_F(DownloadLinkTest, ADataThreadFallingBehindTheLinkLosesNoBlock) {
  StartReceiver();
  ListAndTick({"0115abc.dat"}, 1);
  rig->pumpRuns.Reset();
  rig->OnWindow([](DownloadController& c) { c.OnDownloadClicked(); });
  // Blocks past the begin line are on the link before the data thread reads that line.
  ASSERT_TRUE(receiver->WaitForSentUpTo(30000, kWait));
  rig->pumpRuns.Set();
  ASSERT_TRUE(WaitForOk("0115abc.dat"));
  EXPECT_EQ(ReadFile(downloadFolder + "/0115abc.dat"), original);
  EXPECT_EQ(receiver->DownloadCommands(), (std::vector<std::string>{"downloadfile 0115abc.dat"}));
}

TEST_F(DownloadLinkTest, ALinkCutMidFileLeavesAPartialThatContinuesToTheSameBytes) {
  StartReceiver();
  ListAndTick({"0115abc.dat"}, 1);
  rig->OnWindow([](DownloadController& c) { c.OnDownloadClicked(); });
  ASSERT_TRUE(receiver->WaitForSentUpTo(60000, kWait));
  sim->CutLink();
  // The worker sees the device gone; the writer keeps what it holds as name.N and ends the run.
  // The partial is there from the first block on, so only the run's end says its name is final.
  ASSERT_TRUE(rig->WaitFor([&] { return !rig->RunActive(); }, kWait));
  const std::vector<std::string> partials = PartialFilesOf(downloadFolder + "/0115abc.dat");
  ASSERT_EQ(partials.size(), 1u);
  const std::string partial = fs::path(partials[0]).filename();
  EXPECT_FALSE(fs::exists(downloadFolder + "/0115abc.dat"));
  uint64_t held = std::stoull(partial.substr(12));
  EXPECT_EQ(fs::file_size(downloadFolder + "/" + partial), held);
  EXPECT_EQ(ReadFile(downloadFolder + "/" + partial), original.substr(0, held));
  rig->OnWindow([](DownloadController& c) { c.StopDownload(true); });
  StopReceiver();

  // Plugged in again: the partial-file view continues from its byte count.
  StartReceiver();
  ListAndTick({}, 1);
  rig->OnWindow([&](DownloadController& c) { EXPECT_TRUE(c.ContinueDownload({partial}, false)); });
  ASSERT_TRUE(WaitForOk("0115abc.dat"));
  EXPECT_EQ(ReadFile(downloadFolder + "/0115abc.dat"), original);
  EXPECT_EQ(receiver->DownloadCommands().back(),
            "downloadfile 0115abc.dat " + std::to_string(held));
  EXPECT_FALSE(fs::exists(downloadFolder + "/" + partial));
}

struct FaultCase {
  const char* name;
  simulator::DownloadProtocolHandler::Options options;
  // The command by which the program resumed.
  std::string resumePattern;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class DownloadFaultTest : public DownloadLinkTest,
                          public ::testing::WithParamInterface<FaultCase> {};

// Each fault ends with the whole file, resumed from the bytes held, not from the start.
TEST_P(DownloadFaultTest, RecoversTheWholeFileByResuming) {
  StartReceiver(GetParam().options);
  ListAndTick({"0115abc.dat"}, 1);
  rig->OnWindow([](DownloadController& c) { c.OnDownloadClicked(); });
  ASSERT_TRUE(WaitForOk("0115abc.dat"));
  EXPECT_EQ(ReadFile(downloadFolder + "/0115abc.dat"), original);
  std::vector<std::string> commands = receiver->DownloadCommands();
  ASSERT_GE(commands.size(), 2u);
  EXPECT_NE(commands[1].find(GetParam().resumePattern), std::string::npos) << commands[1];
  EXPECT_TRUE(rig->HasStatus(DownloadStatus::Failed, "0115abc.dat"));
  EXPECT_TRUE(rig->HasStatus(DownloadStatus::TryAgain, "0115abc.dat"));
}

simulator::DownloadProtocolHandler::Options Stalled() {
  simulator::DownloadProtocolHandler::Options o;
  o.stallAt = 40960;
  return o;
}
simulator::DownloadProtocolHandler::Options Interrupted() {
  simulator::DownloadProtocolHandler::Options o;
  o.interruptAt = 40960;
  return o;
}
simulator::DownloadProtocolHandler::Options RepeatedBlockWithEchoInside() {
  simulator::DownloadProtocolHandler::Options o;
  o.repeatBlockAt = 40960;
  o.stopEchoInsideBlock = true;
  return o;
}
simulator::DownloadProtocolHandler::Options ShortEnd() {
  simulator::DownloadProtocolHandler::Options o;
  o.announcedSizeDelta = 1;
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFaultTest,
    ::testing::Values(
        // The watchdog after 3 s of silence; the third value comes back lowered.
        FaultCase{"Silence", Stalled(), "downloadfile 0115abc.dat 40960 27768"},
        FaultCase{"Interrupt", Interrupted(), "downloadfile 0115abc.dat 40960 27768"},
        FaultCase{"UnexpectedOffset", RepeatedBlockWithEchoInside(), "downloadfile 0115abc.dat 4"},
        FaultCase{"ShortEnd", ShortEnd(), "downloadfile 0115abc.dat "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadLinkTest, AMissingFileIsSkippedAndTheQueueGoesOn) {
  std::ofstream(receiverFolder + "/0116def.dat", std::ios::binary) << "second file";
  StartReceiver();
  ListAndTick({"0115abc.dat", "0116def.dat"}, 2);
  fs::remove(receiverFolder + "/0115abc.dat");
  rig->OnWindow([](DownloadController& c) { c.OnDownloadClicked(); });
  ASSERT_TRUE(WaitForOk("0116def.dat"));
  EXPECT_TRUE(rig->HasStatus(DownloadStatus::SkipMissing, "0115abc.dat"));
  EXPECT_EQ(ReadFile(downloadFolder + "/0116def.dat"), "second file");
}

TEST_F(DownloadLinkTest, ANameThatLeavesTheFolderIsNeverListedNorWritten) {
  StartReceiver();
  receiver->AddListedName("../evil.dat", 5000);
  receiver->AddListedName("sub/evil.dat", 5000);
  // Listed after them: once its row is there, the two lines before it were seen too.
  receiver->AddListedName("0199zzz.dat", 10);
  ListAndTick({}, 2);
  EXPECT_EQ(rig->RowCount(), 2u);
  // Typed by hand, the receiver answers it; the writer refuses the name.
  int taken = 0;
  rig->OnWindow([&](DownloadController& c) { taken = c.DownloadByName("../evil.dat\r\n"); });
  EXPECT_EQ(taken, -1);
  rig->Send("downloadfile ../evil.dat\r\n");
  ASSERT_TRUE(rig->WaitFor([&] { return rig->HasStatus(DownloadStatus::SkipMissing, ""); }, kWait));
  // The writer refused it at its begin line (before the status) and stopped the receiver, so no
  // block of it can open a file afterwards.
  const std::vector<std::string> log = rig->LogLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "DOWNLOAD FAILED: ../evil.dat\r\n"), log.end());
  ASSERT_TRUE(rig->WaitFor([&] { return !receiver->Transferring(); }, kWait));
  EXPECT_FALSE(fs::exists(tmp / "evil.dat"));
  EXPECT_TRUE(fs::is_empty(downloadFolder));
}

// A station id longer than a line reaches the list cut: the row keeps no id (the user may type
// one) and the Log tab says which line was not read; a whole id beside it is taken.
TEST_F(DownloadLinkTest, AStationIdLongerThanALineIsNoIdAndIsLogged) {
  std::ofstream(receiverFolder + "/0116rcv2.dat", std::ios::binary) << "x";
  StartReceiver();
  receiver->SetStationId("0116rcv2.dat", std::string(300, 'L'));
  receiver->SetStationId("0115abc.dat", "base01");
  ListAndTick({}, 2);
  auto logged = [&] {
    for (const std::string& line : rig->LogLines())
      if (line.find("not read: <attr s 0116rcv2.dat LLL") != std::string::npos) return true;
    return false;
  };
  auto idOf = [&](const std::string& name) {
    std::string id;
    rig->OnWindow([&](DownloadController& c) {
      for (const DownloadRow& row : c.Rows())
        if (row.fileName == name) id = row.stationId;
    });
    return id;
  };
  ASSERT_TRUE(rig->WaitFor([&] { return logged() && idOf("0115abc.dat") == "base01"; }, kWait));
  EXPECT_EQ(idOf("0116rcv2.dat"), kClickToEdit);
}
