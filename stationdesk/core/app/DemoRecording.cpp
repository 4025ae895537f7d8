#include "stationdesk/core/app/DemoRecording.h"

#include <filesystem>

#include "platform/Paths.h"

std::string InstallDemoRecording(const std::string& programFolder, const std::string& dataFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path installed = fs::path(platform::JoinPath(dataFolder, "demo")) / kDemoRecordingName;
  if (fs::is_regular_file(installed, error)) return installed.string();
  fs::path bundled = fs::path(platform::JoinPath(programFolder, "demo")) / kDemoRecordingName;
  if (!fs::is_regular_file(bundled, error)) return {};
  fs::create_directories(installed.parent_path(), error);
  // Copied beside its final name first, so an interrupted copy is never taken for the recording.
  fs::path partial = installed;
  partial += ".part";
  if (!fs::copy_file(bundled, partial, fs::copy_options::overwrite_existing, error)) return {};
  fs::rename(partial, installed, error);
  if (error) {
    fs::remove(partial, error);
    return {};
  }
  return installed.string();
}
