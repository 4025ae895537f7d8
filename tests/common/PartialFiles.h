#pragma once
// The partial files of a download, as a test finds them on the disk: a download writes
// "<local path>.<bytes held>" until it is whole.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The partial files of a local path ("<path>.<digits>"), in name order.
inline std::vector<std::string> PartialFilesOf(const std::string& localPath) {
  namespace fs = std::filesystem;
  const fs::path local(localPath);
  const std::string prefix = local.filename().string() + ".";
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(local.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
    found.push_back(entry.path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The bytes the download of a local path holds so far: the size of its one partial file, 0
// while there is none (or more than one).
inline uint64_t BytesHeldFor(const std::string& localPath) {
  const std::vector<std::string> partials = PartialFilesOf(localPath);
  if (partials.size() != 1) return 0;
  std::error_code missing;
  const uint64_t size = std::filesystem::file_size(partials[0], missing);
  return missing ? 0 : size;
}
