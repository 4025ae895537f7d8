/*
 * Writes to the path with ".part" added and renames that file on Commit; the calls go Open,
 * Stream, Commit. Without a successful Commit the destructor removes the part file.
 */
#include "epochfit/CReplacingFile.h"

#include <cstdio>
#include <system_error>
#include <utility>

CReplacingFile::CReplacingFile(std::string path)
    : path_(std::move(path)), partPath_(path_ + ".part") {}

CReplacingFile::~CReplacingFile() {
  if (stream_.is_open()) {
    // Closed first, as some platforms refuse to delete an open file.
    stream_.close();
  }
  if (!committed_) {
    std::remove(partPath_.c_str());
  }
}

bool CReplacingFile::Open() {
  if (path_.empty()) {
    return false;
  }
  stream_.open(partPath_, std::ios::binary | std::ios::out | std::ios::trunc);
  return stream_.is_open();
}

std::ostream& CReplacingFile::Stream() {
  return stream_;
}

bool CReplacingFile::Commit() {
  stream_.flush();
  const bool written = stream_.good();
  stream_.close();
  if (!written || stream_.fail()) {
    return false;
  }
  if (std::rename(partPath_.c_str(), path_.c_str()) != 0) {
    return false;
  }
  committed_ = true;
  return true;
}
