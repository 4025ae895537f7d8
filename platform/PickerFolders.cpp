/*
 * Chooses the folder and the filter entry a file picker starts with by looking at what exists on
 * disk. PickerStartFolder tries its sources in order and takes the first that yields an existing
 * folder, with LatestDownloadFolder near the end because it reads the settings and scans a
 * directory. PickerFilterIndex splits the wildcard into pattern lists and tests names against
 * them. Nothing is kept between calls, and most file system errors simply count as no result.
 */
#include "platform/PickerFolders.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "platform/Paths.h"
#include "platform/Profile.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::size_t kDatedFolderLength = 8;  // yyyymmdd
constexpr std::size_t kLongestSetting = 1024;
// A folder of many files is looked at no further than this for the filter.
constexpr int kFilesLookedAt = 2000;

bool IsFolder(const std::string& path) {
  std::error_code error;
  // The overload with an error code returns false for a missing or unreadable path instead of
  // throwing.
  return !path.empty() && fs::is_directory(path, error);
}

bool IsDatedName(const std::string& name) {
  // Only length and digits are checked, not the calendar: "20240131" passes, and so does
  // "99999999".
  return name.size() == kDatedFolderLength &&
         std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A folder's time moves when entries directly inside it are added, removed or renamed, not when an
// existing file in it is rewritten.
std::optional<fs::file_time_type> ChangedAt(const fs::path& folder) {
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(folder, error);
  if (error) return std::nullopt;
  return time;
}

// The folder meant by a path: itself when it is a folder, else the folder of the file.
std::string FolderOf(const std::string& path) {
  if (path.empty()) return {};
  if (IsFolder(path)) return path;
  // The file itself need not exist: "/data/new.bin" gives "/data" as long as that folder is there.
  // A bare name has an empty parent and gives an empty result.
  const fs::path parent = fs::path(path).parent_path();
  return IsFolder(parent.string()) ? parent.string() : std::string();
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find(separator, begin);
    // Empty parts are kept, so "a||b" gives three parts; EntryPatterns relies on this to keep
    // texts and patterns in step.
    parts.push_back(text.substr(begin, end == std::string::npos ? end : end - begin));
    if (end == std::string::npos) return parts;
    begin = end + 1;
  }
}

// The pattern lists of a wildcard's entries, in order.
std::vector<std::vector<std::string>> EntryPatterns(const std::string& wildcard) {
  // Two closing bars would otherwise add an entry with an empty pattern and so move the index of
  // the last entry.
  std::string trimmed = wildcard;
  while (!trimmed.empty() && trimmed.back() == '|') trimmed.pop_back();
  const std::vector<std::string> parts = SplitAt(trimmed, '|');
  std::vector<std::vector<std::string>> entries;
  // Odd parts are the patterns: "Text|*.txt;*.log|All|*" gives {"*.txt", "*.log"} and {"*"}. A
  // wildcard without any bar gives no entries.
  for (std::size_t k = 1; k < parts.size(); k += 2) entries.push_back(SplitAt(parts[k], ';'));
  return entries;
}

bool IsEveryFile(const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [](const std::string& p) { return p == "*" || p == "*.*"; });
}

bool Matches(const std::vector<std::string>& patterns, const std::string& name) {
  return std::any_of(patterns.begin(), patterns.end(), [&name](const std::string& p) {
    return !p.empty() && ::fnmatch(p.c_str(), name.c_str(), 0) == 0;
  });
}

}  // namespace

std::string LatestDownloadFolder() {
  const std::string settings = SettingsFilePath();
  std::vector<fs::path> candidates;
  const std::string download =
      GetPrivateProfileString("OPTIONS", "DL", "", kLongestSetting, settings);
  // The DL folder counts whatever its name, while subfolders of OUTPUT need a dated one.
  if (IsFolder(download)) candidates.emplace_back(download);
  const std::string output =
      GetPrivateProfileString("OPTIONS", "OUTPUT", DataFolder() + "/", kLongestSetting, settings);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(output, error)) {
    std::error_code typeError;
    if (entry.is_directory(typeError) && IsDatedName(entry.path().filename().string()))
      candidates.push_back(entry.path());
  }
  std::optional<fs::file_time_type> latest;
  std::string found;
  for (const fs::path& folder : candidates) {
    const std::optional<fs::file_time_type> time = ChangedAt(folder);
    // Strictly later, so on equal times the earlier candidate stays, and DL comes first.
    if (time && (!latest || *time > *latest)) {
      latest = time;
      found = folder.string();
    }
  }
  return found;
}

std::string PickerStartFolder(const std::string& fieldPath,
                              const std::vector<std::string>& fallbacks) {
  if (std::string folder = FolderOf(fieldPath); !folder.empty()) return folder;
  for (const std::string& fallback : fallbacks)
    if (std::string folder = FolderOf(fallback); !folder.empty()) return folder;
  if (std::string latest = LatestDownloadFolder(); !latest.empty()) return latest;
  std::error_code error;
  return fs::current_path(error).string();
}

int PickerFilterIndex(const std::string& wildcard, const std::string& folder,
                      const std::string& fileName) {
  const std::vector<std::vector<std::string>> entries = EntryPatterns(wildcard);
  if (entries.empty()) return 0;
  const int last = static_cast<int>(entries.size()) - 1;
  // Entries for every file are passed over, since they would match any name and hide a more
  // specific entry behind them. They are reached only through the fallback to the last entry.
  const auto firstMatching = [&entries](const std::string& name) -> std::optional<int> {
    for (std::size_t k = 0; k < entries.size(); ++k)
      if (!IsEveryFile(entries[k]) && Matches(entries[k], name)) return static_cast<int>(k);
    return std::nullopt;
  };
  if (!fileName.empty())
    if (auto index = firstMatching(fileName)) return *index;
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    // Only regular files count towards the limit, so subfolders do not use it up. Directory order
    // is unspecified, and so is which files are seen in a larger folder.
    if (static_cast<int>(names.size()) >= kFilesLookedAt) break;
    std::error_code typeError;
    if (entry.is_regular_file(typeError)) names.push_back(entry.path().filename().string());
  }
  // The lowest entry wins, not the first file. With "Logs|*.log|Text|*.txt|All|*.*", a folder
  // holding a.txt and b.log gives 0 in either order; one holding only c.bin gives 2.
  std::optional<int> best;
  for (const std::string& name : names)
    if (auto index = firstMatching(name); index && (!best || *index < *best)) best = index;
  return best.value_or(last);
}

}  // namespace platform
