#include "stationdesk/core/download/CDownloadWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/Clock.h"
#include "platform/ErrorText.h"
#include "platform/Paths.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/OutputText.h"
#include "stationdesk/core/download/DownloadQueue.h"
#include "stationdesk/core/download/DownloadReplies.h"
#include "stationdesk/core/download/DownloadState.h"
#include "stationdesk/core/download/PartialFileName.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"
#include "stationdesk/core/download/ResumePlan.h"
#include "stationdesk/core/gnss/ByteReader.h"

namespace {

namespace fs = std::filesystem;

std::string BaseName(const std::string& path) {
  return fs::path(path).filename().string();
}

std::string FolderOf(const std::string& path) {
  return fs::path(path).parent_path().string();
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

// The partial file of a local file, found without regard to case: a partial saved under
// another spelling of the name still continues the download.
std::optional<std::string> FindPartial(const std::string& path, uint32_t bytesHeld) {
  std::string wanted = BaseName(PartialFilePath(path, bytesHeld));
  std::string folder = FolderOf(path);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (EqualsNoCase(name, wanted) && entry.is_regular_file(error))
      return platform::JoinPath(folder, name);
  }
  return std::nullopt;
}

// The first bytes of a file copied into a new one; false (and no new file) when the source is
// shorter or a read or write fails.
bool CopyPrefix(const std::string& from, const std::string& to, uint64_t bytes) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  uint64_t copied = 0;
  while (copied < bytes) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), bytes - copied));
    ssize_t got = ::read(in, buffer.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size_t written = 0;
    while (written < static_cast<size_t>(got)) {
      ssize_t n = ::write(out, buffer.data() + written, static_cast<size_t>(got) - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    if (written < static_cast<size_t>(got)) break;
    copied += written;
  }
  ::close(in);
  bool closed = ::close(out) == 0;
  bool whole = copied == bytes && closed;
  if (!whole) ::unlink(to.c_str());
  return whole;
}

// A partial that cannot be measured holds nothing to continue from.
LocalFiles DiskFiles(const std::string& path, const std::optional<std::string>& partial) {
  LocalFiles files;
  if (partial) files.partialSize = FileSize(*partial).value_or(0);
  files.localSize = FileSize(path);
  return files;
}

}  // namespace

std::string PartialFilePath(const std::string& path, uint32_t bytesHeld) {
  std::string folder = FolderOf(path);
  std::string name = PartialFileName(BaseName(path), bytesHeld);
  return path.find('/') == std::string::npos ? name : platform::JoinPath(folder, name);
}

CDownloadWriter::CDownloadWriter(DownloadContext context) : context_(std::move(context)) {}

CDownloadWriter::~CDownloadWriter() {
  SaveAsPartial();
}

uint64_t CDownloadWriter::Now() const {
  return context_.clock->SteadyMilliseconds();
}

void CDownloadWriter::Handle(platform::Message& message) {
  switch (message.id) {
    case WM_DOWNLOAD_BEGIN:
      if (auto* line = platform::PayloadValue<std::string>(message.payload.get())) OnBegin(*line);
      break;
    case WM_DOWNLOAD_END:
      OnEnd(static_cast<uint32_t>(message.wParam));
      break;
    case WM_DOWNLOAD_INTERRUPT:
      OnRetry(true);
      break;
    case WM_DOWNLOAD_BLOCK:
      OnBlock(message);
      break;
    case WM_DOWNLOAD_RETRY:
      OnRetryRequest();
      break;
    case WM_DOWNLOAD_STOP_ECHO:
      OnStopEcho();
      break;
    case WM_DOWNLOAD_FILE_MISSING:
      OnFileMissing();
      break;
    case WM_DOWNLOAD_RUN_START:
      OnRunStart(message.wParam);
      break;
    case WM_DOWNLOAD_RUN_STOP:
      OnRunStop();
      break;
    case WM_DOWNLOAD_REQUEST_SENT:
      OnSentRequest(message);
      break;
    case WM_DOWNLOAD_REQUEST_DROPPED:
      run_.ClearResume();
      run_.awaitingBegin = false;
      break;
    case WM_DOWNLOAD_WATCHDOG:
      OnWatchdogTick(message.wParam);
      break;
    default:
      break;
  }
}

void CDownloadWriter::OnRunStart(uint64_t tick) {
  run_.runActive = true;
  ++run_.run;
  run_.lastBlockTick = tick;
}

void CDownloadWriter::OnSentRequest(const platform::Message& message) {
  auto* command = platform::PayloadValue<std::string>(message.payload.get());
  run_.SetSentRequest(command ? *command : std::string(), message.wParam);
}

// The tick's time, not the writer's: the time-outs count as the watchdog saw them.
void CDownloadWriter::OnWatchdogTick(uint64_t tick) {
  switch (WatchdogDecision(run_, tick)) {
    case WatchdogRetry::None:
      return;
    case WatchdogRetry::SilentTransfer:
      run_.lastBlockTick = tick;
      break;
    case WatchdogRetry::UnansweredRequest:
      run_.requestTick = tick;
      break;
  }
  OnRetryRequest();
}

void CDownloadWriter::OnRetryRequest() {
  lastRetryTick_ = Now();
  OnRetry(false);
}

// The user stopped: what arrived so far is kept as a partial file, never under the final name,
// and the row says the file did not finish.
void CDownloadWriter::OnRunStop() {
  run_.runActive = false;
  EndTransfer();
  KeepPartial();
}

void CDownloadWriter::LinkEnded() {
  EndTransfer();
  KeepPartial();
  EndRun();
}

void CDownloadWriter::EndTransfer() {
  run_.transferActive = false;
  run_.awaitingBegin = false;
  run_.ClearResume();
}

void CDownloadWriter::KeepPartial() {
  if (fd_ < 0) return;
  std::string fileName = BaseName(path_);
  SaveAsPartial();
  Status(DownloadStatus::Failed, fileName);
}

// The window hears of it by the run's number, so a run it started since stays on.
void CDownloadWriter::EndRun() {
  if (!run_.runActive) return;
  run_.runActive = false;
  context_.sink->Post(
      MakeLinkMessage(context_.options.frameTarget, WM_DOWNLOAD_RUN_ENDED, run_.run));
}

void CDownloadWriter::OnBegin(const std::string& line) {
  run_.lastBlockTick = Now();
  run_.transferActive = true;
  run_.awaitingBegin = false;
  run_.ClearResume();
  std::optional<BeginTransfer> begin = ParseBeginLine(line);
  if (!begin) return;
  resumeThirdArgument_ = begin->thirdValue;

  const std::string& receiverName = begin->receiverName;
  std::string folder = context_.downloadFolder ? context_.downloadFolder() : std::string(".");
  if (!IsSafeReceiverName(receiverName)) {
    // A name that would leave the download folder is never opened: the file is skipped.
    Log("DOWNLOAD FAILED: " + receiverName + "\r\n");
    run_.transferActive = false;
    SendStops(3);
    Status(DownloadStatus::SkipMissing, context_.queue->CurrentName().value_or(""));
    return;
  }
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  std::string localName = context_.maps->LocalNameOf(receiverName);
  if (!IsSafeReceiverName(localName)) localName = receiverName;
  std::string path = platform::JoinPath(folder, localName);
  uint32_t start = begin->startOffset;

  // Another begin for the file already open (a burst of resumes) continues it.
  if (fd_ >= 0 && path_ == path &&
      PlanResume({length_, std::nullopt, std::nullopt}, start).source == ResumeSource::OpenFile &&
      ContinueOpenFile(start)) {
    Log("DOWNLOAD Begin: " + path + "\r\n");
    run_.lastBlockTick = Now();
    return;
  }
  SaveAsPartial();
  std::optional<std::string> partial = start == 0 ? std::nullopt : FindPartial(path, start);
  ResumePlan plan = PlanResume(start == 0 ? LocalFiles{} : DiskFiles(path, partial), start);
  if (plan.action != ResumeAction::Fresh) Status(DownloadStatus::TryAgain, receiverName);
  std::optional<std::string> running;
  if (plan.action != ResumeAction::Refuse) running = PrepareRunningFile(plan, path, partial, start);
  if (!running) {
    // Nothing on the disk holds the bytes before the offset: never fill them in, ask for the
    // whole file again.
    Log("DOWNLOAD FAILED: " + path + "\r\n");
    if (run_.runActive && context_.link->LinkUp()) {
      SendStops(4);
      lastStopTick_ = Now();
      run_.SetResume(DownloadFileCommand(receiverName));
    }
    return;
  }
  // The final name must be one a whole file can take at the end.
  bool finalNameFree = !fs::exists(path, ignored) || fs::is_regular_file(path, ignored);
  if (!finalNameFree || !OpenFile(path, *running, plan.action == ResumeAction::Fresh)) {
    ReportFailure(path);
    return;
  }
  Log("DOWNLOAD Begin: " + path + "\r\n");
  // The preparation may have taken a while: the watchdog counts from the file being ready.
  run_.lastBlockTick = Now();
}

bool CDownloadWriter::ContinueOpenFile(uint32_t startOffset) {
  if (::ftruncate(fd_, startOffset) != 0) return false;
  length_ = startOffset;
  NameRunningFile();
  return ::lseek(fd_, 0, SEEK_END) >= 0;
}

// The file a download writes is always a partial file, named by the bytes it holds, so a
// complete copy under the final name stays whole until the new one is (OnEnd). Its bytes before
// the offset come from the partial file (renamed, so the good data is never copied over or
// lost), or are copied from the local file itself, which is left as it is.
std::optional<std::string> CDownloadWriter::PrepareRunningFile(
    const ResumePlan& plan, const std::string& path, const std::optional<std::string>& partial,
    uint32_t startOffset) {
  std::string running = PartialFilePath(path, startOffset);
  switch (plan.source) {
    case ResumeSource::Partial:
      if (plan.action == ResumeAction::Truncate && ::truncate(partial->c_str(), startOffset) != 0)
        return std::nullopt;
      return partial;
    case ResumeSource::LocalFile:
      if (!CopyPrefix(path, running, startOffset)) return std::nullopt;
      return running;
    default:
      return running;
  }
}

bool CDownloadWriter::OpenFile(const std::string& path, const std::string& running, bool truncate) {
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  int fd = ::open(running.c_str(), flags, 0644);
  if (fd < 0) return false;
  off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  runningPath_ = running;
  length_ = static_cast<uint64_t>(end);
  return true;
}

// After each block the file's name says again how many bytes it holds, so whatever ends the
// download (a stop, a cut link, the program itself) leaves a partial that continues rightly.
bool CDownloadWriter::NameRunningFile() {
  std::string wanted = PartialFilePath(path_, static_cast<uint32_t>(length_));
  if (wanted == runningPath_) return true;
  if (::rename(runningPath_.c_str(), wanted.c_str()) != 0) return false;
  runningPath_ = wanted;
  return true;
}

void CDownloadWriter::CloseFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  path_.clear();
  runningPath_.clear();
  length_ = 0;
}

void CDownloadWriter::ReportFailure(const std::string& path) {
  std::string text = "DOWNLOAD FAILED: " + path + "\r\n";
  Log(text);
  if (context_.options.failureBox) context_.sink->ShowMessageBox(text);
}

void CDownloadWriter::OnBlock(const platform::Message& message) {
  run_.lastBlockTick = Now();
  auto* bytes = platform::PayloadValue<std::vector<uint8_t>>(message.payload.get());
  std::optional<uint32_t> block = bytes ? ByteReader(*bytes).U32le(0) : std::nullopt;
  if (fd_ < 0 || !block) return;
  uint32_t offset = *block;
  if (length_ != offset) {
    Log(platform::Format("WriteFile miss: %llu expect %u\r\n",
                         static_cast<unsigned long long>(length_), offset));
    PostRetryToSelf();
    return;
  }
  size_t size = bytes->size() - 4;
  const uint8_t* data = bytes->data() + 4;
  size_t written = 0;
  while (written < size) {
    ssize_t n = ::write(fd_, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  length_ += written;
  NameRunningFile();
  if (written < size) {
    Log("DOWNLOAD FAILED: " + path_ + "\r\n");
    PostRetryToSelf();
    return;
  }
  LinkMessage progress =
      MakeLinkMessage(context_.options.frameTarget, WM_DOWNLOAD_PROGRESS,
                      context_.queue->currentFileSize.load(), static_cast<int64_t>(length_));
  context_.sink->Post(std::move(progress));
  Status(DownloadStatus::Downloading, BaseName(path_));
}

void CDownloadWriter::OnEnd(uint32_t announced) {
  EndTransfer();
  if (context_.options.clearRunAtLastEnd && context_.queue->AtLastEntry()) EndRun();
  if (fd_ < 0) return;
  if (length_ < announced) {
    PostRetryToSelf();
    return;
  }
  // Bytes beyond the announced size are not part of the file.
  if (length_ > announced && ::ftruncate(fd_, announced) == 0) {
    length_ = announced;
    NameRunningFile();
  }
  std::string path = path_;
  std::string running = runningPath_;
  uint64_t length = length_;
  Flush();
  CloseFile();
  // Only a whole file takes the final name, replacing an earlier copy in one step.
  if (::rename(running.c_str(), path.c_str()) != 0) {
    ReportFailure(path);
    Status(DownloadStatus::Failed, BaseName(path));
    return;
  }
  Log(platform::Format("DOWNLOAD End: %llu\r\n", static_cast<unsigned long long>(length)));
  Status(DownloadStatus::Ok, path);
}

void CDownloadWriter::OnRetry(bool receiverInterrupt) {
  if (receiverInterrupt) run_.transferActive = false;
  if (fd_ < 0) {
    if (receiverInterrupt) return;
    uint64_t sinceStop = lastRetryTick_ - lastStopTick_;
    if (sinceStop > kStopPairIntervalMs && context_.link->LinkUp()) {
      SendStops(2);
      lastStopTick_ = Now();
    }
    run_.RearmResume();
    return;
  }
  uint64_t held = length_;
  std::string fileName = BaseName(path_);
  SaveAsPartial();
  Log(platform::Format("DOWNLOAD intterupt: %llu\r\n", static_cast<unsigned long long>(held)));
  Status(DownloadStatus::Failed, fileName);
  if (!run_.runActive || !context_.link->LinkUp()) return;
  SendStops(4);
  lastStopTick_ = Now();
  QueueResume(fileName, static_cast<uint32_t>(held));
}

void CDownloadWriter::QueueResume(const std::string& fileName, uint32_t bytesHeld) {
  std::string receiverName = context_.maps->ReceiverNameOf(fileName);
  uint32_t third = resumeThirdArgument_;
  std::optional<uint32_t> lowered;
  if (third != 0) {
    if (third > kThirdValueFloor) third -= kThirdValueStep;
    resumeThirdArgument_ = third;
    lowered = third;
  }
  run_.SetResume(DownloadFileCommand(receiverName, bytesHeld, lowered));
}

void CDownloadWriter::OnStopEcho() {
  if (!run_.runActive || !context_.link->LinkUp()) return;
  std::string command = run_.TakeResumeToSend();
  if (command.empty()) return;
  run_.NoteRequest(Now());
  context_.link->Send(command);
}

void CDownloadWriter::OnFileMissing() {
  run_.awaitingBegin = false;
  run_.ClearResume();
  Status(DownloadStatus::SkipMissing, context_.queue->CurrentName().value_or(""));
}

void CDownloadWriter::Flush() {
  if (fd_ >= 0) ::fdatasync(fd_);
}

void CDownloadWriter::SaveAsPartial() {
  if (fd_ < 0) return;
  uint64_t held = length_;
  Flush();
  // The rename replaces an older partial of the same length.
  bool named = NameRunningFile();
  int renameError = errno;
  std::string path = path_;
  std::string running = runningPath_;
  CloseFile();
  // An empty file holds nothing to continue from; a complete copy beside it is never touched.
  if (held == 0) {
    ::unlink(running.c_str());
    return;
  }
  if (!named) {
    std::string reason = platform::ErrorText(renameError);
    Log("DOWNLOAD FAILED: " + running + " could not be kept as " +
        PartialFilePath(path, static_cast<uint32_t>(held)) + ": " + reason + "\r\n");
  }
}

void CDownloadWriter::SendStops(int count) {
  if (!context_.link->LinkUp()) return;
  context_.link->Send(StopDownloadCommands(count));
}

void CDownloadWriter::Status(DownloadStatus status, std::string text) {
  LinkMessage message =
      MakeLinkMessage(context_.options.frameTarget, WM_DOWNLOAD_STATUS, static_cast<int>(status));
  message.payload = MakePayload(std::move(text));
  context_.sink->Post(std::move(message));
}

void CDownloadWriter::Log(const std::string& text) {
  if (context_.options.logLines)
    PostOutput(*context_.sink, static_cast<int>(OutputKind::Log), text);
}

void CDownloadWriter::PostRetryToSelf() {
  context_.sink->Post(MakeLinkMessage(LinkTarget::Writer, WM_DOWNLOAD_RETRY));
}
