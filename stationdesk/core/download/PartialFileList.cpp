#include "stationdesk/core/download/PartialFileList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/Paths.h"
#include "stationdesk/core/download/DownloadReplies.h"

namespace {

// "*.dat.*": ".dat." anywhere in the name.
bool MatchesPartialPattern(const std::string& name) {
  return ToLower(name).find(".dat.") != std::string::npos;
}

std::string FormatFileTime(time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

std::vector<PartialFileRow> ListPartialFiles(const std::string& folder) {
  std::vector<PartialFileRow> rows;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (!MatchesPartialPattern(name)) continue;
    struct stat info {};
    std::string path = platform::JoinPath(folder, name);
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    rows.push_back(
        {name, std::to_string(static_cast<uint32_t>(info.st_size)), FormatFileTime(info.st_mtime)});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const PartialFileRow& a, const PartialFileRow& b) {
    return ListOrderLess(a.name, b.name);
  });
  return rows;
}

bool DeletePartialFile(const std::string& folder, const std::string& name) {
  if (!platform::IsSafeFileName(name)) return false;
  std::string path = platform::JoinPath(folder, name);
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}
