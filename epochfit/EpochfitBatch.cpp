#include "epochfit/EpochfitBatch.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "epochfit/CMarkPositioner.h"
#include "platform/ReplacingFile.h"
#include "stationdesk/core/gnss/RinexFileKind.h"

namespace {

constexpr int kMaxCountedLines = 7;
constexpr size_t kMaxExtensionLength = 9;

// The line end counts as one character, as it did in the list file's home text mode, so a
// CR LF list file is judged as a LF one.
bool IsCountedLine(std::string_view line, bool hadLineEnd) {
  return !line.empty() && line[0] == '"' && line.size() + (hadLineEnd ? 1 : 0) > 5;
}

std::string_view PathOfLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' ||
                           line.back() == '\t')) {
    line.remove_suffix(1);
  }
  if (!line.empty()) {
    line.remove_suffix(1);  // the closing quote
  }
  return line.empty() ? line : line.substr(1);
}

std::string_view ExtensionOf(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) {
    return {};
  }
  const std::string_view extension = path.substr(dot + 1);
  return extension.size() > kMaxExtensionLength ? std::string_view{} : extension;
}

}  // namespace

bool IsRinexObservationPath(const std::string& path) {
  return (!path.empty() && (path.back() == 'o' || path.back() == 'O')) ||
         IsRinexObservationFile(path);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error) && !error;
}

ListFileAssignments ReadListFile(std::istream& list) {
  ListFileAssignments result;
  std::string line;
  int counted = 0;
  while (counted < kMaxCountedLines && std::getline(list, line)) {
    const bool hadLineEnd = !list.eof();
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!IsCountedLine(line, hadLineEnd)) {
      continue;
    }
    if (line.size() > kMaxListLineLength) {
      result.lineTooLong = true;
      return result;
    }
    ++counted;
    const std::string_view path = PathOfLine(line);
    const std::string_view extension = ExtensionOf(path);
    if (counted == 1 && IsRinexObservationPath(std::string(path))) {
      result.rinexPath = path;
      ++result.assignments;
    } else if (extension == "nmea") {
      result.ggaPath = path;
      ++result.assignments;
    } else if (extension == "ppk") {
      result.outputPath = path;
      ++result.assignments;
    }
  }
  return result;
}

MarkFilesOutcome OpenAndRunMarkFiles(const std::string& ggaPath, const std::string& rinexPath,
                                     const std::string& outputPath, const MarkFilesWriter& write) {
  std::ifstream gga(ggaPath, std::ios::binary);
  if (!gga.is_open()) {
    return MarkFilesOutcome::GgaNotOpened;
  }
  if (!CMarkPositioner::CheckGgaContent(gga)) {
    return MarkFilesOutcome::GgaContentFailed;
  }
  std::ifstream rinex(rinexPath);
  if (!rinex.is_open()) {
    return MarkFilesOutcome::RinexNotOpened;
  }
  // Writing over an input would destroy it before it is read.
  if (IsSameFile(outputPath, ggaPath) || IsSameFile(outputPath, rinexPath)) {
    return MarkFilesOutcome::OutputRefused;
  }
  platform::ReplacingFile output;
  if (!output.Open(outputPath)) {
    return MarkFilesOutcome::OutputRefused;
  }
  if (!write(gga, rinex, output.Stream())) {
    return MarkFilesOutcome::OutputDiscarded;
  }
  return output.Commit() ? MarkFilesOutcome::Written : MarkFilesOutcome::OutputNotWritten;
}

int RunBatch(const std::string& ggaPath, const std::string& rinexPath,
             const std::string& outputPath) {
  CMarkPositioner positioner;
  positioner.Reset();
  const auto writeMerged = [&positioner](std::istream& gga, std::istream& rinex,
                                         std::ostream& output) {
    return positioner.ProcessMergedStream(gga, rinex, output).headerFound;
  };
  return OpenAndRunMarkFiles(ggaPath, rinexPath, outputPath, writeMerged) ==
                 MarkFilesOutcome::Written
             ? 0
             : 1;
}

int RunListFile(const std::string& listPath) {
  std::ifstream list(listPath);
  if (!list.is_open()) {
    return 1;
  }
  const ListFileAssignments files = ReadListFile(list);
  if (files.lineTooLong || files.assignments != 3) {
    return 1;
  }
  return RunBatch(files.ggaPath, files.rinexPath, files.outputPath);
}
