/*
 * Writes lines through CUpdateLog to a file in a temporary folder and compares what lands there. A
 * manual clock supplies the time, so the stamp of a line can be predicted. Most tests compare text
 * decoded by the fixture, while the byte-order mark and the non-ASCII output are checked as raw
 * bytes. The UTF-8 to UTF-16LE conversion is also tested without a file.
 */
#include "flashloader/CUpdateLog.h"

#include "platform/ManualClock.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace flashloader;
namespace fs = std::filesystem;

namespace {

class UpdateLogTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = folder_ / "Flashloader.log"; }

  std::string Bytes() const { return ReadFile(path_); }

  // The file's text after the byte-order mark, back to UTF-8 for the ASCII range.
  std::string AsciiText() const {
    const std::string bytes = Bytes();
    std::string text;
    // Starts past the two mark bytes and takes one 16-bit unit at a time. A unit with a non-zero
    // high byte becomes '?', so U+3002 (02 30) reads as a single '?'.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
    return text;
  }

  platform::ManualClock clock_{std::chrono::system_clock::from_time_t(1484896145) +
                               std::chrono::milliseconds(42)};
  // Must stay declared before folder_, which is initialised from it: members are initialised in
  // declaration order.
  TempFolder temp_;
  fs::path folder_{temp_.Path()};
  fs::path path_;
};

}  // namespace

TEST_F(UpdateLogTest, WritesUtf16LeWithOneBomAndAppendsAcrossRuns) {
  {
    CUpdateLog log{clock_};
    ASSERT_TRUE(log.Open(path_, false));
    log.WriteLine("check a.bin finished.");
  }
  {
    CUpdateLog log{clock_};
    ASSERT_TRUE(log.Open(path_, false));
    log.WriteLine("No Response from zelmor dev in 3 minutes\xE3\x80\x82");
  }
  const std::string bytes = Bytes();
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(bytes.find("\xFF\xFE", 2), std::string::npos);
  // The full-width stop is U+3002, little-endian.
  const std::string tail = bytes.substr(bytes.size() - 6);
  EXPECT_EQ(tail, std::string("\x02\x30\r\0\n\0", 6));
  EXPECT_EQ(AsciiText(), "check a.bin finished.\r\nNo Response from zelmor dev in 3 minutes?\r\n");
}

TEST_F(UpdateLogTest, TimestampedLineFormat) {
  CUpdateLog log{clock_};
  ASSERT_TRUE(log.Open(path_, true));
  log.WriteLine("connect /dev/pts/3 115200 ok.");
  // "yyyy-mm-dd hh:mm:ss:mmm : " then the text, stamped from the log's clock.
  EXPECT_EQ(AsciiText(), CUpdateLog::FormatTimestamp(clock_.LocalTime()) +
                             " : connect /dev/pts/3 115200 ok.\r\n");

  // Filled in by hand, so the expected text does not depend on the machine's time zone. The
  // one-digit fields and the 42 ms show the zero padding.
  platform::SystemTime t;
  t.year = 2017;
  t.month = 1;
  t.day = 20;
  t.hour = 7;
  t.minute = 9;
  t.second = 5;
  t.milliseconds = 42;
  EXPECT_EQ(CUpdateLog::FormatTimestamp(t), "2017-01-20 07:09:05:042");
}

TEST_F(UpdateLogTest, LinesFromTwoThreadsStayWhole) {
  CUpdateLog log{clock_};
  ASSERT_TRUE(log.Open(path_, false));
  auto writer = [&](char c) {
    for (int i = 0; i < 300; ++i) log.WriteLine(std::string(40, c));
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  const std::string text = AsciiText();
  const std::string lineA = std::string(40, 'a') + "\r\n";
  const std::string lineB = std::string(40, 'b') + "\r\n";
  ASSERT_EQ(text.size(), 600 * lineA.size());
  // Both kinds of line are 42 characters long, so every multiple of 42 must start a whole line.
  // Text mixed from two writes would match neither.
  for (size_t at = 0; at < text.size(); at += lineA.size()) {
    const std::string line = text.substr(at, lineA.size());
    ASSERT_TRUE(line == lineA || line == lineB) << at;
  }
}

TEST_F(UpdateLogTest, ClosedOrUnopenableLogWritesNothing) {
  CUpdateLog log{clock_};
  log.WriteLine("dropped");
  // The parent folder does not exist, and Open is expected to fail rather than create it.
  EXPECT_FALSE(log.Open(folder_ / "missing" / "x.log", true));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(CUpdateLog::DefaultPath("/home/u/.local/share"),
            "/home/u/.local/share/ZelmorGNSS/Flashloader.log");
}

TEST(Utf8ToUtf16Le, EncodesSurrogatesAndReplacesMalformedBytes) {
  EXPECT_EQ(Utf8ToUtf16Le("A"), std::string("A\0", 2));
  // U+1F600 becomes the pair D83D DE00, low byte first. The length is given because the literal
  // holds a NUL byte.
  EXPECT_EQ(Utf8ToUtf16Le("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));
  EXPECT_EQ(Utf8ToUtf16Le("\xC3"), "\xFD\xFF");
  // An overlong form of NUL: each of its two bytes is replaced by its own U+FFFD.
  EXPECT_EQ(Utf8ToUtf16Le("\xC0\x80"), "\xFD\xFF\xFD\xFF");
}
