#include "stationdesk/core/app/CFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/app/RecordedFileNames.h"

namespace {

constexpr uint64_t kMsPerHour = 3600000;
constexpr int kMaxClashSuffix = 1000;

// A new file only: an existing recording is never replaced, the name gets a suffix instead.
std::FILE* CreateExclusive(std::string& path) {
  for (int n = 0; n <= kMaxClashSuffix; ++n) {
    std::string candidate = n == 0 ? path : WithClashSuffix(path, n);
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      std::FILE* file = ::fdopen(fd, "wb");
      if (!file) ::close(fd);
      path = candidate;
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

CFileWriter::CFileWriter(const platform::Clock& clock, std::string settingsFilePath,
                         int fileLimitHours, const ConnectionIdentity& connection,
                         RecordingFlags& recording)
    : clock_(clock),
      settingsFilePath_(std::move(settingsFilePath)),
      fileLimitHours_(std::max(1, fileLimitHours)),
      connection_(connection),
      recording_(recording) {}

CFileWriter::~CFileWriter() {
  CloseFiles();
}

bool CFileWriter::Handle(platform::Message& message) {
  switch (message.id) {
    case WM_WRITER_QUIT:
      if (download_) download_->SaveAsPartial();
      return false;
    case WM_WRITER_CLOSE_FILES:
      CloseFiles();
      if (download_) download_->LinkEnded();
      return true;
    case WM_WRITER_DATA:
      WriteData(message.wParam, message.payload.get());
      return true;
    case WM_WRITER_FLUSH:
      FlushAll();
      return true;
    default:
      // Every other writer message is the download's.
      if (download_) download_->Handle(message);
      return true;
  }
}

std::string CFileWriter::OpenPath(RecordKind kind) const {
  std::lock_guard lock(pathsMutex_);
  if (kind == RecordLogLine) return logFile_ ? logPath_ : std::string();
  for (const Recorder& recorder : recorders_)
    if (recorder.kind == kind) return recorder.file ? recorder.path : std::string();
  return {};
}

void CFileWriter::WriteData(uintptr_t wParam, platform::MessagePayload* payload) {
  auto kind = static_cast<RecordKind>(wParam & 0xFFFF);
  if (kind == RecordLogLine) {
    if (auto* text = platform::PayloadValue<std::string>(payload)) WriteLogLine(*text);
    return;
  }
  auto* bytes = platform::PayloadValue<std::vector<uint8_t>>(payload);
  Recorder* recorder = Find(kind);
  if (!bytes || !recorder) return;
  WriteRecord(*recorder, *bytes, std::min<size_t>((wParam >> 16) & 0xFFFF, bytes->size()));
}

void CFileWriter::WriteRecord(Recorder& recorder, const std::vector<uint8_t>& bytes,
                              size_t length) {
  if (!recorder.file && !OpenRecorder(recorder)) return;
  std::fwrite(bytes.data(), 1, length, recorder.file);
  if (recorder.kind == RecordRaw && recording_.flushPending.load()) {
    std::fflush(recorder.file);
    recording_.flushPending = false;
  }
  uint64_t limitMs = static_cast<uint64_t>(fileLimitHours_.load()) * kMsPerHour;
  if (clock_.SteadyMilliseconds() - recorder.openedTick >= limitMs)
    Close(recorder.file, recorder.path);
}

bool CFileWriter::OpenRecorder(Recorder& recorder) {
  platform::SystemTime now = clock_.LocalTime();
  std::string folder = TodayFolder(now);
  if (!MakeFolder(folder)) return false;
  auto [name, counter] = connection_.Get();
  std::string path = RecordedFileName(folder, now, name, counter, recorder.kind);
  std::FILE* file = CreateExclusive(path);
  if (!file) return false;
  std::lock_guard lock(pathsMutex_);
  recorder.file = file;
  recorder.path = path;
  recorder.openedTick = clock_.SteadyMilliseconds();
  return true;
}

void CFileWriter::WriteLogLine(const std::string& text) {
  if (!logFile_ && !OpenLog()) return;
  std::fwrite(text.data(), 1, text.size(), logFile_);
}

bool CFileWriter::OpenLog() {
  std::string folder = TodayFolder(clock_.LocalTime());
  if (!MakeFolder(folder)) return false;
  std::string path = LogFileName(folder, static_cast<long>(::gettid()));
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::FILE* file = ::fdopen(fd, "ab");
  if (!file) {
    ::close(fd);
    return false;
  }
  std::lock_guard lock(pathsMutex_);
  logFile_ = file;
  logPath_ = path;
  return true;
}

// OUTPUT is read at every opening, so a changed folder applies to the next file.
std::string CFileWriter::TodayFolder(const platform::SystemTime& now) const {
  return DatedFolder(LoadAppSettings(settingsFilePath_).outputFolder, now);
}

CFileWriter::Recorder* CFileWriter::Find(RecordKind kind) {
  for (Recorder& recorder : recorders_)
    if (recorder.kind == kind) return &recorder;
  return nullptr;
}

void CFileWriter::FlushAll() {
  for (Recorder& recorder : recorders_)
    if (recorder.file) std::fflush(recorder.file);
  if (logFile_) std::fflush(logFile_);
  if (download_) download_->Flush();
  if (Find(RecordRaw)->file) recording_.flushPending = false;
}

void CFileWriter::CloseFiles() {
  Recorder* raw = Find(RecordRaw);
  Close(raw->file, raw->path);
  Recorder* binary = Find(RecordBinaryFrame);
  Close(binary->file, binary->path);
  Recorder* nmea = Find(RecordNmea);
  Close(nmea->file, nmea->path);
  Close(logFile_, logPath_);
  Recorder* passcom = Find(RecordPassThrough);
  Close(passcom->file, passcom->path);
}

void CFileWriter::Close(std::FILE*& file, std::string& path) {
  if (file) std::fclose(file);
  std::lock_guard lock(pathsMutex_);
  file = nullptr;
  path.clear();
}

bool FrameWorkerThreadProc(CFileWriter& writer, platform::Message& message) {
  return writer.Handle(message);
}
