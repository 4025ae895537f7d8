#include "stationdesk/core/app/OutputSave.h"

#include <array>

#include "platform/Paths.h"
#include "platform/ReplacingFile.h"
#include "stationdesk/core/app/RecordedFileNames.h"

namespace {

struct TabRow {
  OutputTab tab;
  const char* fileTag;
  const char* caption;
};

constexpr std::array<TabRow, kOutputTabCount> kTabs = {{
    {TabTextConsole, "text", "Text Console"},
    {TabTrackInfo, "trac", "Track Info"},
    {TabLog, "error", "Log"},
}};

}  // namespace

std::string StampLogLine(const platform::SystemTime& time, std::string_view text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", time.hour, time.minute, time.second,
                time.milliseconds);
  return std::string(stamp).append(text);
}

std::string ManusaveFolder(std::string_view datedFolder) {
  return platform::JoinPath(datedFolder, "manusave");
}

std::string SavedTabFileName(std::string_view manusaveFolder, const platform::SystemTime& time,
                             OutputTab tab) {
  char name[64];
  std::snprintf(name, sizeof name, "%02d%02d_%s.txt", time.hour, time.minute, kTabs[tab].fileTag);
  return platform::JoinPath(manusaveFolder, name);
}

SaveResult SaveTabLines(std::string_view output, const platform::SystemTime& time, OutputTab tab,
                        const std::vector<std::string>& lines, std::string* path) {
  std::string dated = DatedFolder(output, time);
  std::string manusave = ManusaveFolder(dated);
  bool foldersMade = MakeFolder(dated) && MakeFolder(manusave);
  if (lines.empty()) return SaveResult::Empty;
  if (!foldersMade) return SaveResult::Failed;
  std::string name = SavedTabFileName(manusave, time, tab);
  if (path) *path = name;
  // Written beside the final name and renamed, so a failed save never leaves half a file.
  platform::ReplacingFile file;
  if (!file.Open(name)) return SaveResult::Failed;
  for (const std::string& line : lines) file.Stream() << line << '\n';
  return file.Commit() ? SaveResult::Saved : SaveResult::Failed;
}

std::string SaveSummaryText(const std::vector<std::pair<OutputTab, SaveResult>>& results) {
  std::string failed;
  for (const auto& [tab, result] : results) {
    if (result != SaveResult::Failed) continue;
    if (!failed.empty()) failed += ", ";
    failed += kTabs[tab].caption;
  }
  if (failed.empty()) return "Save Finished.";
  return "Save Failed: " + failed + " could not be written.";
}
