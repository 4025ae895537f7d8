/*
 * Saves the lines of an output tab to a text file in the "manusave" folder under the dated folder,
 * and words the outcome for the user. SaveTabLines derives the folders and the file name, writes a
 * temporary file and renames it. SaveSummaryText then condenses the results of several tabs into
 * one sentence.
 */
#include "stationdesk/core/OutputSave.h"

#include <array>
#include <cstdio>

#include "platform/Paths.h"
#include "stationdesk/core/RecordedFileNames.h"

namespace {

struct TabRow {
  OutputTab tab;
  const char* fileTag;
  const char* caption;
};

// Indexed directly by the OutputTab value, so the rows must stay in the order of those values.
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
  // The Log tab at 09:05 gives "0905_error.txt"; a second save within that minute gets the same
  // name.
  std::snprintf(name, sizeof name, "%02d%02d_%s.txt", time.hour, time.minute, kTabs[tab].fileTag);
  return platform::JoinPath(manusaveFolder, name);
}

SaveResult SaveTabLines(std::string_view output, const platform::SystemTime& time, OutputTab tab,
                        const std::vector<std::string>& lines, std::string* path) {
  std::string dated = DatedFolder(output, time);
  std::string manusave = ManusaveFolder(dated);
  bool foldersMade = MakeFolder(dated) && MakeFolder(manusave);
  // Tested before the folder result, so a tab without lines reports Empty even when its folders
  // could not be made.
  if (lines.empty()) return SaveResult::Empty;
  if (!foldersMade) return SaveResult::Failed;
  std::string name = SavedTabFileName(manusave, time, tab);
  // Set before writing starts, so the caller also learns the name when the write fails.
  if (path) *path = name;
  // Written beside the final name and renamed, so a failed save never leaves half a file.
  std::string temporary = name + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (!file) return SaveResult::Failed;
  bool ok = true;
  for (const std::string& line : lines)
    ok = ok && std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
         std::fputc('\n', file) != EOF;
  // The call stands before "&& ok" here and below, so the file is flushed and closed even after a
  // failed write.
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), name.c_str()) != 0) {
    std::remove(temporary.c_str());
    return SaveResult::Failed;
  }
  return SaveResult::Saved;
}

std::string SaveSummaryText(const std::vector<std::pair<OutputTab, SaveResult>>& results) {
  std::string failed;
  for (const auto& [tab, result] : results) {
    // Empty tabs are not failures: if no tab failed, the text is "Save Finished."
    if (result != SaveResult::Failed) continue;
    if (!failed.empty()) failed += ", ";
    failed += kTabs[tab].caption;
  }
  if (failed.empty()) return "Save Finished.";
  return "Save Failed: " + failed + " could not be written.";
}
