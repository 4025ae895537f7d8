#include "phototagger/PurgeDirectory.h"

#include <filesystem>

namespace fs = std::filesystem;

bool PurgeDirectory(const std::string& path, bool removeItself) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(path, error)) {
    std::error_code ignored;
    // symlink_status: a link to a folder is a link, not the folder.
    if (fs::is_directory(entry.symlink_status(ignored))) {
      PurgeDirectory(entry.path().string(), removeItself);
    } else {
      fs::remove(entry.path(), ignored);
    }
  }
  if (!removeItself) return true;
  std::error_code removeError;
  return fs::remove(path, removeError) && !removeError;
}
