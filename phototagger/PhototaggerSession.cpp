#include "phototagger/PhototaggerSession.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "phototagger/GeotagPlan.h"
#include "phototagger/NavigationFiles.h"
#include "platform/Paths.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/core/gnss/RinexFileKind.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlotters[] = {"rtkplot", "rtkplot_qt"};

bool IsExecutableFile(const std::string& path) {
  return IsReadableFile(path) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool IsReadableFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error) && ::access(path.c_str(), R_OK) == 0;
}

bool IsRinexBase(const std::string& path) {
  return IsRinexObservationFile(path);
}

bool IsRinexRover(const std::string& path) {
  return IsRinexObservationFile(path);
}

std::optional<double> HemisphereDegrees(const std::string& text, char negative) {
  if (text.empty()) return std::nullopt;
  const std::optional<double> value = PlainNumber(std::string_view(text).substr(1));
  if (!value) return std::nullopt;
  const bool south = std::toupper(static_cast<unsigned char>(text[0])) == negative;
  return south ? -*value : *value;
}

PhototaggerSession::PhototaggerSession(std::string programFolder)
    : programFolder_(std::move(programFolder)) {}

std::optional<std::string> PhototaggerSession::ChooseBase(const std::string& path) {
  if (!IsReadableFile(path)) return platform::Format("Cannot read the file %s", path.c_str());
  baseFile_ = path;
  baseIsRinex_ = IsRinexBase(path);
  return std::nullopt;
}

std::optional<std::string> PhototaggerSession::ChooseRover(const std::string& path) {
  if (!IsReadableFile(path)) return platform::Format("Cannot read the file %s", path.c_str());
  const bool rinex = IsRinexRover(path);
  NavigationFiles found;
  if (rinex) {
    found = FindNavigationBeside(path);
    // A refused pick leaves the previous rover whole, its navigation files with it.
    if (found.Empty()) return "Can't ppk because no *.*n/.*.*g/*.*c file!";
  }
  roverFile_ = path;
  roverIsRinex_ = rinex;
  navigationN_ = found.n;
  navigationG_ = found.g;
  navigationC_ = found.c;
  return std::nullopt;
}

std::optional<std::string> PhototaggerSession::TakeShownRecordings(const std::string& base,
                                                                   const std::string& rover) {
  if (!base.empty() && base != baseFile_) {
    if (auto problem = ChooseBase(base)) return problem;
  }
  if (!rover.empty() && rover != roverFile_) {
    if (auto problem = ChooseRover(rover)) return problem;
  }
  if (base.empty()) baseFile_.clear();
  if (rover.empty()) roverFile_.clear();
  return std::nullopt;
}

std::optional<ChainInputs> PhototaggerSession::PrepareRun(const TypedBasePosition& typed,
                                                          std::string& problem) const {
  ChainInputs inputs;
  inputs.workingFolder = workingFolder_;
  inputs.baseFile = baseFile_;
  inputs.roverFile = roverFile_;
  inputs.baseIsRinex = baseIsRinex_;
  inputs.roverIsRinex = roverIsRinex_;
  inputs.navigationN = navigationN_;
  inputs.navigationG = navigationG_;
  inputs.navigationC = navigationC_;
  inputs.useBasePosition = typed.use;
  if (!typed.use) return inputs;
  const std::optional<BasePosition> position = ReadTypedBasePosition(typed, problem);
  if (!position) return std::nullopt;
  inputs.basePosition = *position;
  return inputs;
}

std::string PhototaggerSession::ProcessingFolder() const {
  return WorkingTempFolder(workingFolder_);
}

std::string PhototaggerSession::ResultsPath() const {
  return platform::JoinPath(ProcessingFolder(), "result.ppk");
}

std::string PhototaggerSession::TrackPath() const {
  return platform::JoinPath(ProcessingFolder(), "result.nmea");
}

std::string PhototaggerSession::GeotagFolder() const {
  return platform::JoinPath(workingFolder_, "geotag");
}

bool PhototaggerSession::WriteMarksOnlyTable(const std::vector<MarkRow>& marks,
                                             double heightOffset) const {
  std::ofstream table(platform::JoinPath(GeotagFolder(), "ppk.txt"),
                      std::ios::binary | std::ios::trunc);
  return table.is_open() && (table << MarksOnlyTable(marks, heightOffset)) &&
         (table.close(), table);
}

std::string PhototaggerSession::FindPlotter() const {
  for (const char* name : kPlotters) {
    const std::string beside = platform::JoinPath(programFolder_, name);
    if (IsExecutableFile(beside)) return beside;
  }
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "";
  for (const char* name : kPlotters) {
    std::size_t start = 0;
    while (start <= folders.size()) {
      const std::size_t end = std::min(folders.find(':', start), folders.size());
      const std::string folder = folders.substr(start, end - start);
      const std::string candidate = platform::JoinPath(folder, name);
      if (!folder.empty() && IsExecutableFile(candidate)) return candidate;
      start = end + 1;
    }
  }
  return {};
}

std::optional<std::string> PhototaggerSession::ViewPlotProblem() const {
  if (workingFolder_.empty()) return "Please select working path.";
  if (!IsReadableFile(TrackPath()))
    return platform::Format("Files(%s) for Interpolation is not found", TrackPath().c_str());
  if (!IsReadableFile(ResultsPath()))
    return platform::Format("Files(%s) after Interpolation is not found", ResultsPath().c_str());
  return std::nullopt;
}
