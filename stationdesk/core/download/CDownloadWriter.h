#pragma once
// The file-writer thread's download part: it alone opens, writes, saves and resumes the
// download file, sends the stop and resume commands, and owns the run's state (DownloadState):
// the window's start, stop and commands and the watchdog's ticks reach it as messages.

#include <cstdint>
#include <optional>
#include <string>

#include "stationdesk/core/download/DownloadContext.h"
#include "stationdesk/core/download/DownloadState.h"
#include "stationdesk/core/download/DownloadStatus.h"
#include "stationdesk/core/download/IWriterDownload.h"

struct ResumePlan;

class CDownloadWriter : public IWriterDownload {
 public:
  static constexpr uint64_t kStopPairIntervalMs = 5000;
  static constexpr uint32_t kThirdValueFloor = 10000;
  static constexpr uint32_t kThirdValueStep = 5000;

  explicit CDownloadWriter(DownloadContext context);
  ~CDownloadWriter() override;
  CDownloadWriter(const CDownloadWriter&) = delete;
  CDownloadWriter& operator=(const CDownloadWriter&) = delete;

  void Handle(platform::Message& message) override;
  void Flush() override;
  void SaveAsPartial() override;
  void LinkEnded() override;

  bool FileOpen() const { return fd_ >= 0; }
  // The local file the download is for.
  const std::string& OpenPath() const { return path_; }
  // The third value the next resume command carries.
  uint32_t ResumeThirdArgument() const { return resumeThirdArgument_; }
  // On the writer thread only, as everything of the run.
  const DownloadState& Run() const { return run_; }

 private:
  void OnBegin(const std::string& line);
  void OnEnd(uint32_t announced);
  void OnBlock(const platform::Message& message);
  void OnRetryRequest();
  void OnRetry(bool receiverInterrupt);
  void OnStopEcho();
  void OnFileMissing();
  void OnRunStart(uint64_t tick);
  void OnSentRequest(const platform::Message& message);
  void OnWatchdogTick(uint64_t tick);
  void OnRunStop();
  void EndTransfer();
  void KeepPartial();
  void EndRun();

  bool ContinueOpenFile(uint32_t startOffset);
  // The partial file the download writes from the offset on; none when its bytes cannot be had.
  std::optional<std::string> PrepareRunningFile(const ResumePlan& plan, const std::string& path,
                                                const std::optional<std::string>& partial,
                                                uint32_t startOffset);
  bool OpenFile(const std::string& path, const std::string& running, bool truncate);
  bool NameRunningFile();
  void CloseFile();
  // "DOWNLOAD FAILED: <path>" in the log, and in a box where the program shows one.
  void ReportFailure(const std::string& path);
  void QueueResume(const std::string& fileName, uint32_t bytesHeld);
  void SendStops(int count);

  void Status(DownloadStatus status, std::string text);
  void Log(const std::string& text);
  void PostRetryToSelf();
  uint64_t Now() const;

  DownloadContext context_;
  DownloadState run_;
  int fd_ = -1;
  std::string path_;
  // The partial file the download writes until it is whole.
  std::string runningPath_;
  uint64_t length_ = 0;
  // The writer thread's own part of the run: nothing else reads them.
  uint32_t resumeThirdArgument_ = 0;
  uint64_t lastRetryTick_ = 0;
  uint64_t lastStopTick_ = 0;
};
