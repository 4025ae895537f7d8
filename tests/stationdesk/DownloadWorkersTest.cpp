// The conversion thread against a stand-in for Obsmill, and the deletion worker.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/Paths.h"
#include "stationdesk/core/download/DeleteFilesWorker.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"
#include "stationdesk/core/download/RinexConverter.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"
#include "tests/stationdesk/RecordingLinkSink.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto kWait = 60s;

struct Converted {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, bool>> done;
  std::vector<std::string> failures;

  void Done(const std::string& base, bool ok) {
    std::lock_guard lock(mutex);
    done.emplace_back(base, ok);
    changed.notify_all();
  }
  void Failed(const std::string& text) {
    std::lock_guard lock(mutex);
    failures.push_back(text);
    changed.notify_all();
  }
  bool WaitForDone(size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kWait, [&] { return done.size() >= count; });
  }
};

}  // namespace

TEST(RinexConversion, StartsObsmillWithTheFilesStationIdInItsOwnEnvironment) {
  TempFolder tmp;
  fs::create_directory(tmp / "bin");
  fs::create_symlink(std::string(ZELMOR_BIN_DIR) + "/download_fake_obsmill", tmp / "bin/obsmill");
  platform::ReaderWriterLock lock;
  ReceiverFileMaps maps(lock);
  maps.SetAlias("0115abc.dat", "0115abc(base01).dat");
  maps.SetStationId("0115abc.dat", "base 01\nreset");
  maps.SetStationId("0116fail.dat", "-");
  ::setenv("STXID", "inherited", 1);
  Converted converted;
  {
    RinexConverter converter(
        tmp / "bin", maps,
        [&](const std::string& name, bool ok, const std::string&) { converted.Done(name, ok); },
        [&](const std::string& text) { converted.Failed(text); });
    converter.Convert(tmp / "0115abc(base01).dat");
    converter.Convert(tmp / "0116fail.dat");
    ASSERT_TRUE(converted.WaitForDone(2));
  }
  EXPECT_EQ(converted.done, (std::vector<std::pair<std::string, bool>>{
                                {"0115abc(base01).dat", true}, {"0116fail.dat", false}}));
  std::string out = tmp / "RINEX/0115abc(base01)";
  EXPECT_TRUE(fs::is_directory(out));
  EXPECT_EQ(ReadFile(out + ".args"),
            tmp / "0115abc(base01).dat" + "\n" + out + "\nSTXID=base-01-reset\n");
  // A file without an id gives a child without STXID; ours is never touched.
  EXPECT_EQ(ReadFile(tmp / "RINEX/0116fail.args"),
            tmp / "0116fail.dat" + "\n" + tmp / "RINEX/0116fail" + "\nSTXID=(unset)\n");
  EXPECT_STREQ(std::getenv("STXID"), "inherited");
  ::unsetenv("STXID");
}

TEST(RinexConversion, AConversionThatCannotStartMarksItsFileAndTheNextOneStillRuns) {
  TempFolder tmp;
  platform::ReaderWriterLock lock;
  ReceiverFileMaps maps(lock);
  Converted converted;
  {
    RinexConverter converter(
        tmp / "nowhere", maps,
        [&](const std::string& name, bool ok, const std::string&) { converted.Done(name, ok); },
        [&](const std::string& text) { converted.Failed(text); });
    converter.Convert(tmp / "a.dat");
    converter.Convert(tmp / ".dat");
    converter.Convert(tmp / "b.DAT");
    ASSERT_TRUE(converted.WaitForDone(2));
  }
  EXPECT_EQ(converted.done,
            (std::vector<std::pair<std::string, bool>>{{"a.dat", false}, {"b.DAT", false}}));
  EXPECT_EQ(converted.failures,
            (std::vector<std::string>{"Failed to start Obsmill", "Failed to start Obsmill"}));
}

namespace {

class EchoingLink : public IDownloadLink {
 public:
  explicit EchoingLink(platform::ManualResetEvent& echo) : echo_(echo) {}
  bool LinkUp() const override { return up.load(); }
  bool Send(std::string_view bytes) override {
    {
      std::lock_guard lock(mutex);
      sent.emplace_back(bytes);
    }
    if (echoes.load()) echo_.Set();
    return true;
  }
  std::atomic<bool> up{true};
  std::atomic<bool> echoes{true};
  std::mutex mutex;
  std::vector<std::string> sent;

 private:
  platform::ManualResetEvent& echo_;
};

}  // namespace

TEST(DeleteFiles, DeletesOneByOneAndEndsWhenTheLinkGoes) {
  RecordingLinkSink sink;
  platform::ManualResetEvent echo;
  EchoingLink link(echo);
  DownloadContext context;
  context.sink = &sink;
  context.link = &link;
  context.unlinkEchoEvent = &echo;
  std::atomic<bool> deleteIdle{false};
  DeleteFilesWorker::Timing fast{10, 150000, 10};
  {
    DeleteFilesWorker worker(context, deleteIdle, fast);
    worker.Start({"a.dat", "b.dat"});
    ASSERT_TRUE(WaitUntil([&] { return deleteIdle.load(); }));
  }
  EXPECT_EQ(link.sent, (std::vector<std::string>{"unlinkfile a.dat\r\n", "unlinkfile b.dat\r\n"}));
  auto progress = sink.Messages(WM_DOWNLOAD_PROGRESS);
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[1].wParam, 2);
  EXPECT_EQ(progress[1].lParam, 2);
  EXPECT_EQ(sink.Messages(WM_DELETE_FILES_DONE).size(), 1u);

  // No echo, then the cable goes: the wait ends with the link, not after 150 s.
  link.echoes = false;
  link.sent.clear();
  deleteIdle = false;
  DeleteFilesWorker worker(context, deleteIdle, fast);
  worker.Start({"c.dat", "d.dat"});
  // The first request is out and its echo is awaited.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(link.mutex);
    return !link.sent.empty();
  }));
  link.up = false;
  ASSERT_TRUE(WaitUntil([&] { return deleteIdle.load(); }));
  EXPECT_EQ(link.sent, (std::vector<std::string>{"unlinkfile c.dat\r\n"}));
}
