/*
 * Writes through a stream to a temporary file, which Commit renames to the final path and Discard
 * or the destructor removes.
 */
#include "platform/ReplacingFile.h"

#include <cstdio>
#include <filesystem>

namespace platform {

ReplacingFile::~ReplacingFile() {
  // Does nothing after Commit, which has closed the stream.
  Discard();
}

bool ReplacingFile::Open(const std::string& path) {
  path_ = path;
  if (path.empty()) return false;
  stream_.open(TemporaryPath(path),
               std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
  return stream_.is_open();
}

bool ReplacingFile::Commit() {
  if (!stream_.is_open()) return false;
  // Flushing first makes errors in buffered data show in good() before the rename is decided.
  stream_.flush();
  const bool written = stream_.good();
  stream_.close();
  std::error_code error;
  if (written) std::filesystem::rename(TemporaryPath(path_), path_, error);
  if (!written || error) {
    std::filesystem::remove(TemporaryPath(path_), error);
    return false;
  }
  return true;
}

void ReplacingFile::Discard() {
  if (!stream_.is_open()) return;
  stream_.close();
  std::error_code error;
  std::filesystem::remove(TemporaryPath(path_), error);
}

}  // namespace platform
