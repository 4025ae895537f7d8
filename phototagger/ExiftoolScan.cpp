#include "phototagger/ExiftoolScan.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "phototagger/ScanJson.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace {

constexpr const char* kToolName = "exiftool";

bool IsExecutable(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::string FieldText(const ScanRecord& record, const char* key) {
  const auto found = record.find(key);
  if (found == record.end() || found->second == "-") return {};
  return found->second;
}

// "12.3 m Above Sea Level" or "12.3 m Below Sea Level" as the tool prints the height, signed.
std::string AltitudeText(const std::string& text) {
  const std::vector<std::string_view> words = SplitWords(text);
  const std::optional<double> altitude = words.empty() ? std::nullopt : PlainNumber(words[0]);
  if (!altitude) return {};
  const bool below = text.find("Below Sea Level") != std::string::npos;
  return platform::Format("%.4f", below ? -*altitude : *altitude);
}

}  // namespace

std::string FindExiftool(const std::string& programFolder) {
  const std::string beside = platform::JoinPath(programFolder, kToolName);
  if (IsExecutable(beside)) return beside;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      const std::string candidate = platform::JoinPath(folder, kToolName);
      if (IsExecutable(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::vector<std::string> BuildScanArguments(const std::string& toolPath,
                                            const std::string& folder) {
  // An absolute folder can never be taken for one of the tool's options.
  const std::string absolute = std::filesystem::absolute(folder).string();
  return {toolPath,
          "-j",
          "-c",
          "%d deg %d' %.8f\"",
          "-f",
          "-q",
          "-FileName",
          "-Error",
          "-Warning",
          "-DateTimeOriginal",
          "-GPSVersionID",
          "-GPSLatitude",
          "-GPSLongitude",
          "-GPSAltitude",
          "-FileType",
          "-ext",
          "jpg",
          "-ext",
          "cr2",
          "-ext",
          "tif",
          "-ext",
          "nef",
          absolute};
}

std::string ToolCoordinateText(const std::string& text) {
  // "%d deg %d' %.8f\"" as the scan asks for it, then the hemisphere letter.
  const std::vector<std::string_view> words = SplitWords(text);
  if (words.size() != 5 || words[1] != "deg" || !words[2].ends_with('\'') ||
      !words[3].ends_with('"') || words[4].size() != 1)
    return {};
  const char hemisphere = words[4][0];
  const double limit = hemisphere == 'N' || hemisphere == 'S'   ? 90
                       : hemisphere == 'E' || hemisphere == 'W' ? 180
                                                                : -1;
  const std::string dms = std::string(words[0]) + " " +
                          std::string(words[2].substr(0, words[2].size() - 1)) + " " +
                          std::string(words[3].substr(0, words[3].size() - 1));
  // Minutes and seconds below 60, the angle on the globe: "inf", "nan" and 99' are no tag.
  const std::optional<double> angle = DmsSpacedTextToDegrees(dms);
  if (!angle || std::signbit(*angle) || *angle > limit) return {};
  return platform::Format("%c%.7f", hemisphere, *angle);
}

bool ParseScanOutput(const std::string& output, PictureTagMap& tags,
                     std::vector<UnreadablePicture>* unreadable) {
  const auto records = ParseScanJson(output);
  if (!records) return false;
  for (const ScanRecord& record : *records) {
    const std::string name = FieldText(record, "FileName");
    if (name.empty()) continue;
    if (const std::string error = FieldText(record, "Error"); !error.empty()) {
      tags.erase(name);
      if (unreadable) unreadable->push_back({name, error});
      continue;
    }
    PictureTagInfo info;
    info.captureTime = FieldText(record, "DateTimeOriginal");
    info.gpsVersion = FieldText(record, "GPSVersionID");
    info.latitude = ToolCoordinateText(FieldText(record, "GPSLatitude"));
    info.longitude = ToolCoordinateText(FieldText(record, "GPSLongitude"));
    info.altitude = AltitudeText(FieldText(record, "GPSAltitude"));
    info.fileType = FieldText(record, "FileType");
    info.warning = FieldText(record, "Warning");
    tags[name] = info;
  }
  return true;
}

ScanOutcome RunPictureScan(const std::string& toolPath, const std::string& folder) {
  ScanOutcome outcome;
  platform::Process tool;
  platform::Process::Request request;
  request.arguments = BuildScanArguments(toolPath, folder);
  request.output = platform::Process::Output::Pipe;
  if (toolPath.empty() || !tool.Start(request)) {
    outcome.failure = "Failed to start exiftool";
    return outcome;
  }
  const std::string output = tool.ReadAllOutput();
  // Exit code 1 says that some file could not be read; its record tells which. Without one
  // (a folder that is gone, say) nothing was read at all.
  const int exitCode = tool.Wait();
  const bool read = ParseScanOutput(output, outcome.tags, &outcome.unreadable);
  if (!read || exitCode > 1 || (exitCode == 1 && outcome.unreadable.empty())) {
    outcome.failure = "Failed to exec exiftool.";
    outcome.tags.clear();
    outcome.unreadable.clear();
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

std::string UnreadablePicturesText(const std::vector<UnreadablePicture>& unreadable) {
  if (unreadable.empty()) return {};
  std::string text = "These files could not be read and are not listed:";
  for (const UnreadablePicture& picture : unreadable)
    text += "\n" + picture.name + " (" + picture.reason + ")";
  return text;
}
