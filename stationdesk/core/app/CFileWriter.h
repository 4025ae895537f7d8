#pragma once
// The file-writer thread's work: it alone opens, writes, rotates and closes the recorded files,
// one message at a time, so that no link worker ever waits on the disk.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/MessagePayload.h"
#include "stationdesk/core/LinkContext.h"
#include "stationdesk/core/download/IWriterDownload.h"

class CFileWriter {
 public:
  // fileLimitHours below 1 is taken as 1: a file must hold more than one record.
  CFileWriter(const platform::Clock& clock, std::string settingsFilePath, int fileLimitHours,
              const ConnectionIdentity& connection, RecordingFlags& recording);
  ~CFileWriter();
  CFileWriter(const CFileWriter&) = delete;
  CFileWriter& operator=(const CFileWriter&) = delete;

  void SetDownload(IWriterDownload* download) { download_ = download; }

  // One thread message; false for WM_WRITER_QUIT. Payloads: std::vector<uint8_t> for the
  // stream kinds, std::string (UTF-8) for Log lines.
  bool Handle(platform::Message& message);

  // The path of the open file of a kind (RecordLogLine for the log file), empty when closed.
  std::string OpenPath(RecordKind kind) const;
  int FileLimitHours() const { return fileLimitHours_.load(); }
  // The preferences change it while the writer runs; values below 1 are taken as 1.
  void SetFileLimitHours(int hours) { fileLimitHours_ = std::max(1, hours); }

 private:
  struct Recorder {
    explicit Recorder(RecordKind k) : kind(k) {}
    RecordKind kind;
    std::FILE* file = nullptr;
    std::string path;
    uint64_t openedTick = 0;
  };

  void WriteData(uintptr_t wParam, platform::MessagePayload* payload);
  void WriteRecord(Recorder& recorder, const std::vector<uint8_t>& bytes, size_t length);
  void WriteLogLine(const std::string& text);
  bool OpenRecorder(Recorder& recorder);
  bool OpenLog();
  std::string TodayFolder(const platform::SystemTime& now) const;
  Recorder* Find(RecordKind kind);
  void FlushAll();
  void CloseFiles();
  void Close(std::FILE*& file, std::string& path);

  const platform::Clock& clock_;
  std::string settingsFilePath_;
  std::atomic<int> fileLimitHours_;
  const ConnectionIdentity& connection_;
  RecordingFlags& recording_;
  IWriterDownload* download_ = nullptr;
  // Closed in this order.
  std::array<Recorder, 4> recorders_{Recorder(RecordRaw), Recorder(RecordBinaryFrame),
                                     Recorder(RecordNmea), Recorder(RecordPassThrough)};
  std::FILE* logFile_ = nullptr;
  std::string logPath_;
  // The writer thread opens and closes the files; OpenPath is asked from other threads, so the
  // file pointers and paths change under this lock.
  mutable std::mutex pathsMutex_;
};

// The writer thread's message handler (FrameWorkerThreadProc's loop body).
bool FrameWorkerThreadProc(CFileWriter& writer, platform::Message& message);
