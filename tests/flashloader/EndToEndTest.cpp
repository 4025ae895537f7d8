// The real serial engine and both pages' logic against the simulator's boot loader on a
// pseudo-terminal. The test is the pages' timer: it ticks once the receiver has heard what the
// page sent and what the next tick looks for has come or can no longer come, so no counted wait
// of a page runs out on a machine whose cores are all busy.

#include "FakeSerialEngine.h"
#include "flashloader/CReplyMatcher.h"
#include "flashloader/CSelectFileMachine.h"
#include "flashloader/CSendUpdateMachine.h"
#include "flashloader/CSerialEngine.h"
#include "tools/simulator/BootLoaderMode.h"
#include "tools/simulator/ReceiverSimulator.h"

#include "tests/common/TempFolder.h"
#include "tests/common/TerminalInput.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

using namespace flashloader;
using namespace flashloader::testing;
using simulator::BootLoaderMode;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string FileBytes(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 31 + 7) & 0xFF);
  return data;
}

// Collects received bytes from the engine's I/O thread.
struct Collector {
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;
  static void Callback(void* context, const uint8_t* data, size_t count) {
    auto* self = static_cast<Collector*>(context);
    std::lock_guard lock(self->mutex);
    self->bytes.append(reinterpret_cast<const char*>(data), count);
    self->changed.notify_all();
  }
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitFor(text, 1, timeout);
  }
  // Until the text has come `times` times.
  bool WaitFor(const std::string& text, int times, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] {
      int seen = 0;
      for (size_t at = bytes.find(text); at != std::string::npos;
           at = bytes.find(text, at + text.size()))
        ++seen;
      return seen >= times;
    });
  }
  std::string Bytes() {
    std::lock_guard lock(mutex);
    return bytes;
  }
};

// The real engine, counting the bytes a page sends and noting the write it waits for.
class WatchedEngine : public ISerialEngine {
 public:
  explicit WatchedEngine(CSerialEngine& engine) : engine_(engine) {}

  void SetPort(const std::string& name, int baud) override { engine_.SetPort(name, baud); }
  bool Open() override { return engine_.Open(); }
  std::string OpenFailure() const override { return engine_.OpenFailure(); }
  void Close() override { engine_.Close(); }
  void Send(const uint8_t* data, size_t count) override {
    sent_ += count;
    engine_.Send(data, count);
  }
  void ResetWriteEvent() override {
    writeAwaited_ = true;
    engine_.ResetWriteEvent();
  }
  bool WriteDone() const override { return engine_.WriteDone(); }
  void Purge(bool wait) override { engine_.Purge(wait); }
  void SetRxCallback(void* context, RxCallback function) override {
    engine_.SetRxCallback(context, function);
  }
  void SendFile(const std::string& path, const ProgressCallback& progress) override {
    engine_.SendFile(path, progress);
  }
  void AbortTransfer() override { engine_.AbortTransfer(); }

  size_t BytesSent() const { return sent_; }
  // False from a ResetWriteEvent until the write after it is done.
  bool AwaitedWriteDone() {
    if (writeAwaited_ && engine_.WriteDone()) writeAwaited_ = false;
    return !writeAwaited_;
  }

 private:
  CSerialEngine& engine_;
  size_t sent_ = 0;
  bool writeAwaited_ = false;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void TearDown() override {
    engine.Close();
    sim.Stop();
  }

  void StartSimulator(BootLoaderMode::Options options) {
    // Page 2 shows the latest token only: the next comes once it has taken this one.
    options.nextTokenWhen = [this] { return matcher.ResultB() == 0; };
    bootLoader = std::make_shared<BootLoaderMode>(options);
    sim.AddHandler(bootLoader);
    bootLoader->Install(sim);
    sim.SetRequireMatchingBaud(true);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
  }

  std::string WriteUpdateFile(size_t size) {
    content = FileBytes(size);
    const fs::path path = folder_ / "update.bin";
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // Page 1 from Next until it moves on (true) or stops (false).
  bool RunPageOne(SelectFileRequest request, std::chrono::seconds limit = 60s) {
    CSelectFileMachine page(watched, matcher, log, view1, session);
    page.OnSetActive();
    if (!page.OnWizardNext(request)) return false;
    while (page.TimerRunning()) {
      if (!WaitUntil([&] { return PageOneTickDue(page); }, limit)) {
        ADD_FAILURE() << "page 1 stalled in phase " << page.Phase();
        return false;
      }
      page.Tick();
    }
    return view1.movedOn;
  }

  bool PageOneTickDue(const CSelectFileMachine& page) {
    if (sim.Received().size() < watched.BytesSent() || !watched.AwaitedWriteDone()) return false;
    if (page.Phase() == 1)
      return bootLoader->CurrentState() == BootLoaderMode::State::BootLoader ||
             matcher.ResultA() != 0;
    const bool answers = engine.IsOpen() && engine.Baud() == sim.Baud() &&
                         bootLoader->CurrentState() == BootLoaderMode::State::Normal;
    return !answers || !matcher.VersionBody().empty();
  }

  // Page 2 until its verdict; it ticks when the receiver or the transfer thread has had a word.
  void RunPageTwo(std::chrono::seconds limit = 60s) {
    CSendUpdateMachine page(engine, matcher, log, view2, session);
    page.OnSetActive();
    while (page.TimerRunning() &&
           WaitUntil([&] { return matcher.ResultA() != 0 || matcher.ResultB() != 0; }, limit))
      page.Tick();
    finalTransferBar = page.TransferBar();
  }

  std::string Padded() const {
    std::string expected = content;
    expected.append((content.size() / 1024 + 1) * 1024 - content.size(), '\x1A');
    return expected;
  }

  TempFolder temp_;
  fs::path folder_{temp_.Path()};
  simulator::ReceiverSimulator sim;
  std::shared_ptr<BootLoaderMode> bootLoader;
  CSerialEngine engine;
  WatchedEngine watched{engine};
  CReplyMatcher matcher;
  RecordingLog log;
  RecordingSelectFileView view1;
  RecordingSendUpdateView view2;
  UpdateSession session;
  std::string content;
  int finalTransferBar = -1;
};

}  // namespace

TEST_F(EndToEndTest, EngineMovesBytesBothWaysAndNewCallbackMissesEarlierBytes) {
  BootLoaderMode::Options options;
  options.normalBaud = 115200;
  StartSimulator(options);
  CSerialEngine fresh;
  fresh.Close();  // never opened: nothing happens
  EXPECT_EQ(fresh.PortName(), "COM1");

  engine.SetPort(sim.SlavePath(), 115200);
  ASSERT_TRUE(engine.Open()) << engine.LastError();
  Collector early;
  engine.SetRxCallback(&early, Collector::Callback);
  const std::string query = "log versiona\r\nlog versiona\r\n";
  engine.Send(reinterpret_cast<const uint8_t*>(query.data()), query.size());
  ASSERT_TRUE(early.WaitFor("#VERSIONA,", 20s));
  ASSERT_TRUE(sim.WaitForCommand("log versiona", 20s));

  // Bytes held by the driver when a callback is installed are dropped.
  // Both echoes and both replies whole first, so the terminal then holds only what is sent next.
  ASSERT_TRUE(early.WaitFor("\r\n", 4, 20s));
  engine.SetRxCallback(nullptr, nullptr);
  const std::string held = "held bytes\r\n";
  sim.Send(held);
  ASSERT_TRUE(WaitUntil([&] { return BytesWaitingAt(sim.SlavePath()) >= held.size(); }));
  Collector later;
  engine.SetRxCallback(&later, Collector::Callback);
  sim.Send("fresh bytes\r\n");
  ASSERT_TRUE(later.WaitFor("fresh bytes", 20s));
  EXPECT_EQ(later.Bytes().find("held"), std::string::npos) << later.Bytes();

  engine.Close();
  EXPECT_EQ(engine.PortName(), "COM1");
  EXPECT_EQ(engine.Baud(), 230400);
  EXPECT_FALSE(engine.IsOpen());
}

TEST_F(EndToEndTest, WizardFindsReceiverAtSecondRateAndUpdatesIt) {
  BootLoaderMode::Options options;
  options.normalBaud = 230400;
  options.bootField = "3.1";
  StartSimulator(options);
  SelectFileRequest request;
  request.filePath = WriteUpdateFile(10000);
  request.portText = sim.SlavePath();
  request.transferBaudIndex = 3;

  ASSERT_TRUE(RunPageOne(request)) << (view1.messages.empty() ? "" : view1.messages[0]);
  EXPECT_EQ(bootLoader->ResetCommand(), "freset updatefirmware");
  EXPECT_EQ(bootLoader->AnnouncedBaud(), 460800);
  EXPECT_EQ(bootLoader->AnnouncedSizeKb(), 10);
  EXPECT_TRUE(log.Has("connect " + sim.SlavePath() + " 115200 ok."));
  EXPECT_TRUE(log.Has("connect " + sim.SlavePath() + " 230400 ok."));

  RunPageTwo();
  EXPECT_EQ(view2.messages, std::vector<std::string>{"Update Succeed!"});
  EXPECT_EQ(finalTransferBar, 1000);
  EXPECT_EQ(view2.flashBar, 100);
  EXPECT_EQ(bootLoader->ReceivedFile(), Padded());
  EXPECT_TRUE(log.Has("[I] update flash percent 80."));
  EXPECT_TRUE(log.Has("update finished."));
  EXPECT_FALSE(engine.IsOpen());
}

TEST_F(EndToEndTest, BootVersionOneUsesNoEraseResetAnd230400Throughout) {
  BootLoaderMode::Options options;
  options.normalBaud = 115200;
  options.bootField = "1.0";
  options.verdict = BootLoaderMode::Verdict::VersionMismatch;
  StartSimulator(options);
  SelectFileRequest request;
  request.filePath = WriteUpdateFile(2048);
  request.portText = sim.SlavePath();
  request.transferBaudIndex = 4;

  ASSERT_TRUE(RunPageOne(request));
  EXPECT_EQ(bootLoader->ResetCommand(), "freset noerase");
  EXPECT_EQ(view1.selectedBaud, 2);
  EXPECT_EQ(bootLoader->AnnouncedBaud(), 230400);
  EXPECT_EQ(session.baud, 230400);

  RunPageTwo();
  EXPECT_EQ(view2.messages, std::vector<std::string>{"Version not match in upgrade file!"});
  EXPECT_EQ(bootLoader->ReceivedFile(), Padded());
}

TEST_F(EndToEndTest, UnpluggedReceiverEndsTheTransferWithAnError) {
  BootLoaderMode::Options options;
  options.normalBaud = 115200;
  StartSimulator(options);
  SelectFileRequest request;
  request.filePath = WriteUpdateFile(300000);
  request.portText = sim.SlavePath();
  request.transferBaudIndex = 1;  // 115200: the transfer takes about 27 s

  ASSERT_TRUE(RunPageOne(request));
  // Cut with some blocks in and most still to come.
  std::thread unplug([&] {
    if (bootLoader->WaitForState(BootLoaderMode::State::Receiving, 20s))
      WaitUntil([&] { return bootLoader->ReceivedFile().size() >= 4096; }, 20s);
    sim.CutLink();
  });
  RunPageTwo();
  unplug.join();
  EXPECT_TRUE(log.Has("COMM ERROR"));
  EXPECT_TRUE(log.Has("[E] update failed.(Cancel XMODEM)"));
  // The box gives the reason the log has.
  EXPECT_EQ(view2.messages,
            std::vector<std::string>{"Update failed, check the board and try again!\nCOMM ERROR"});
}

TEST_F(EndToEndTest, SendFileRefusesFilesItCannotSend) {
  BootLoaderMode::Options options;
  StartSimulator(options);
  engine.SetPort(sim.SlavePath(), 230400);
  ASSERT_TRUE(engine.Open());
  const auto makeFile = [&](const std::string& name, uintmax_t size) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, size);
    return path.string();
  };
  const std::pair<std::string, std::string> refusals[] = {
      {(folder_ / "missing.bin").string(), "can not open file"},
      {makeFile("empty.bin", 0), "empty file"},
      {makeFile("big.bin", 0x1000001), "file too large"},
  };
  for (const auto& [path, text] : refusals) {
    try {
      engine.SendFile(path, nullptr);
      ADD_FAILURE() << path;
    } catch (const TransferError& error) {
      EXPECT_EQ(std::string(error.what()), text);
    }
  }
  // Exactly 16 MiB is taken: with no receiver asking, the user's cancel ends it.
  int calls = 0;
  try {
    engine.SendFile(makeFile("max.bin", 0x1000000), [&](uint32_t, uint32_t size) {
      EXPECT_EQ(size, 0x1000000u);
      return ++calls >= 2 ? 1 : 0;
    });
    ADD_FAILURE();
  } catch (const TransferError& error) {
    EXPECT_EQ(std::string(error.what()), "user cancel XMODEM transfer");
  }
  EXPECT_TRUE(engine.IsOpen());
}
