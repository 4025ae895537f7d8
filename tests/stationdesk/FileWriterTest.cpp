// The file-writer thread's recorded files: names, exact bytes, rotation, clashes, the log file.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/ManualClock.h"
#include "platform/Profile.h"
#include "platform/ThreadQueue.h"
#include "stationdesk/core/app/CFileWriter.h"
#include "stationdesk/core/app/RecordedFileNames.h"
#include "tests/common/TempFolder.h"

namespace {

using namespace std::chrono_literals;

class FileWriterTest : public ::testing::Test {
 protected:
  FileWriterTest() : clock(std::chrono::system_clock::time_point(1705307700s)) {
    settings = temp / "zelmor.ini";
    SetOutput(temp.Path() + "/");
    connection.Set("COM3", 2);
  }

  void SetOutput(const std::string& folder) {
    platform::WritePrivateProfileString("OPTIONS", "OUTPUT", folder, settings);
  }

  std::unique_ptr<CFileWriter> MakeWriter(int fileLimit = 8) {
    return std::make_unique<CFileWriter>(clock, settings, fileLimit, connection, recording);
  }

  static platform::Message Data(RecordKind kind, const std::string& bytes) {
    platform::Message message;
    message.id = WM_WRITER_DATA;
    message.wParam = static_cast<uintptr_t>(WriterDataParam(bytes.size(), kind));
    if (kind == RecordLogLine)
      message.payload = platform::MakePayload<std::string>(bytes);
    else
      message.payload = platform::MakePayload<std::vector<uint8_t>>(bytes.begin(), bytes.end());
    return message;
  }

  static void Send(CFileWriter& writer, platform::Message message) { writer.Handle(message); }

  std::string ExpectedName(RecordKind kind, int counter = 2) const {
    platform::SystemTime now = clock.LocalTime();
    return RecordedFileName(DatedFolder(temp.Path(), now), now, "COM3", counter, kind);
  }

  TempFolder temp;
  std::string settings;
  platform::ManualClock clock;
  ConnectionIdentity connection;
  RecordingFlags recording;
};

TEST_F(FileWriterTest, EachKindGoesToItsOwnFileWithExactlyTheBytes) {
  auto writer = MakeWriter();
  Send(*writer, Data(RecordRaw, std::string("\xAA\x44\x12\0ab", 6)));
  Send(*writer, Data(RecordRaw, "cd"));
  Send(*writer, Data(RecordNmea, "$GPGGA,1*00\r\n"));
  Send(*writer, Data(RecordBinaryFrame, "\xAA\x44\x12"));
  Send(*writer, Data(RecordPassThrough, "pp"));
  std::string raw = writer->OpenPath(RecordRaw);
  EXPECT_EQ(raw, ExpectedName(RecordRaw));
  platform::Message close{WM_WRITER_CLOSE_FILES, 0, nullptr};
  writer->Handle(close);
  EXPECT_EQ(writer->OpenPath(RecordRaw), "");
  EXPECT_EQ(ReadFile(raw), std::string("\xAA\x44\x12\0abcd", 8));
  EXPECT_EQ(ReadFile(ExpectedName(RecordNmea)), "$GPGGA,1*00\r\n");
  EXPECT_EQ(ReadFile(ExpectedName(RecordBinaryFrame)), "\xAA\x44\x12");
  EXPECT_EQ(ReadFile(ExpectedName(RecordPassThrough)), "pp");
}

TEST_F(FileWriterTest, ARecordingIsNeverOverwrittenByALaterLinkOfTheSameName) {
  auto writer = MakeWriter();
  Send(*writer, Data(RecordRaw, "first"));
  platform::Message close{WM_WRITER_CLOSE_FILES, 0, nullptr};
  writer->Handle(close);
  connection.Set("COM3", 102);
  Send(*writer, Data(RecordRaw, "second"));
  EXPECT_EQ(writer->OpenPath(RecordRaw), WithClashSuffix(ExpectedName(RecordRaw), 1));
  writer->Handle(close);
  EXPECT_EQ(ReadFile(ExpectedName(RecordRaw)), "first");
  EXPECT_EQ(ReadFile(WithClashSuffix(ExpectedName(RecordRaw), 1)), "second");
}

TEST_F(FileWriterTest, FilesRotateOnTheirOwnScheduleAfterFileLimitHours) {
  auto writer = MakeWriter(8);
  Send(*writer, Data(RecordRaw, "a"));
  std::string first = writer->OpenPath(RecordRaw);
  clock.Advance(2h);
  Send(*writer, Data(RecordNmea, "n"));
  clock.Advance(6h - 1ms);
  Send(*writer, Data(RecordRaw, "b"));
  EXPECT_EQ(writer->OpenPath(RecordRaw), first);
  clock.Advance(1ms);
  Send(*writer, Data(RecordRaw, "c"));
  EXPECT_EQ(writer->OpenPath(RecordRaw), "");
  EXPECT_NE(writer->OpenPath(RecordNmea), "");
  Send(*writer, Data(RecordRaw, "d"));
  EXPECT_EQ(writer->OpenPath(RecordRaw), ExpectedName(RecordRaw));
  EXPECT_NE(writer->OpenPath(RecordRaw), first);
  writer.reset();
  EXPECT_EQ(ReadFile(first), "abc");
  EXPECT_EQ(ReadFile(ExpectedName(RecordRaw)), "d");
}

TEST_F(FileWriterTest, AFileLimitOfZeroStillKeepsAFileForAnHour) {
  auto writer = MakeWriter(0);
  EXPECT_EQ(writer->FileLimitHours(), 1);
  Send(*writer, Data(RecordRaw, "a"));
  Send(*writer, Data(RecordRaw, "b"));
  std::string path = writer->OpenPath(RecordRaw);
  EXPECT_NE(path, "");
  writer.reset();
  EXPECT_EQ(ReadFile(path), "ab");
}

TEST_F(FileWriterTest, LogLinesAppendToTheRunsLogFile) {
  auto writer = MakeWriter();
  Send(*writer, Data(RecordLogLine, "08:05:03.007 one\r\n"));
  std::string path = writer->OpenPath(RecordLogLine);
  EXPECT_EQ(std::filesystem::path(path).parent_path(), DatedFolder(temp.Path(), clock.LocalTime()));
  EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("zelmor_", 0), 0u);
  platform::Message close{WM_WRITER_CLOSE_FILES, 0, nullptr};
  writer->Handle(close);
  Send(*writer, Data(RecordLogLine, "two\r\n"));
  writer.reset();
  EXPECT_EQ(ReadFile(path), "08:05:03.007 one\r\ntwo\r\n");
}

TEST_F(FileWriterTest, RecordsAreDroppedUntilTheFolderCanBeMade) {
  SetOutput(temp / "missing/parent");
  auto writer = MakeWriter();
  Send(*writer, Data(RecordLogLine, "lost\r\n"));
  Send(*writer, Data(RecordRaw, "lost"));
  EXPECT_EQ(writer->OpenPath(RecordLogLine), "");
  EXPECT_EQ(writer->OpenPath(RecordRaw), "");
  std::filesystem::create_directories(temp / "missing/parent");
  Send(*writer, Data(RecordRaw, "kept"));
  std::string path = writer->OpenPath(RecordRaw);
  EXPECT_EQ(path.rfind(temp / "missing/parent/", 0), 0u);
  writer.reset();
  EXPECT_EQ(ReadFile(path), "kept");
}

TEST_F(FileWriterTest, FlushClearsTheRequestOnceTheRawFileIsOpen) {
  auto writer = MakeWriter();
  recording.flushPending = true;
  platform::Message flush{WM_WRITER_FLUSH, 0, nullptr};
  writer->Handle(flush);
  EXPECT_TRUE(recording.flushPending);
  Send(*writer, Data(RecordRaw, "x"));
  EXPECT_FALSE(recording.flushPending);
  EXPECT_EQ(ReadFile(writer->OpenPath(RecordRaw)), "x");
}

TEST_F(FileWriterTest, OnItsThreadItWritesInOrderAndEndsOnQuit) {
  auto writer = MakeWriter();
  platform::ThreadQueue thread(
      [&](platform::Message& message) { return FrameWorkerThreadProc(*writer, message); });
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    std::string block(1024, static_cast<char>('a' + i % 26));
    expected += block;
    platform::Message m = Data(RecordRaw, block);
    thread.Post(m.id, m.wParam, std::move(m.payload));
  }
  thread.Post(WM_WRITER_QUIT);
  EXPECT_TRUE(thread.Finished().Wait(10000));
  thread.Join();
  EXPECT_FALSE(thread.Post(WM_WRITER_FLUSH));
  std::string path = writer->OpenPath(RecordRaw);
  writer.reset();
  EXPECT_EQ(ReadFile(path), expected);
}

}  // namespace
