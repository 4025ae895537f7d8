#pragma once
// An output file written beside its final path and put in place only when it is whole, so that a
// failed run never leaves a half-written result that looks complete, nor empties the old one.

#include <fstream>
#include <string>

class CReplacingFile {
public:
  explicit CReplacingFile(std::string path);
  ~CReplacingFile();
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;

  // False when the file cannot be created.
  bool Open();
  std::ostream& Stream();
  // Flushes, closes and renames onto the final path; false (and nothing replaced) on failure.
  bool Commit();

private:
  std::string path_;
  std::string partPath_;
  std::ofstream stream_;
  bool committed_ = false;
};
